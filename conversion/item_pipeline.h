#pragma once
// Converts one list item: names its output, opens it, applies its speed values, optionally
// normalises and mixes down to mono, and pulls the audio block by block into the encoder or the
// WAV writer, updating the progress and testing the continue flag between blocks. The naming is
// apart from the encoding, so that a run can decide outputs in list order on one thread and
// encode several items at once. It reaches the front end only through the context's FrontEnd
// and the progress given.

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "conversion/item_progress.h"
#include "conversion/output_resolver.h"
#include "conversion/progress_reporter.h"
#include "conversion/run_state.h"
#include "conversion/task_pool.h"
#include "core/audio_file_item.h"
#include "core/conversion_options.h"
#include "core/front_end.h"
#include "core/time_stretch_settings.h"

namespace vt::conversion {

using core::TimeStretchSettings;

// Everything one item's conversion reads besides the item itself.
struct ItemContext {
  const std::vector<core::AudioFileItem>& Items;  // the whole list, in order
  int Index = 0;                                  // of the item, from 0
  const core::ConversionOptions& Options;
  TimeStretchSettings TimeStretch;
  bool Autonumerate = false;
  QString EncoderPath;  // the found encoder; empty for WAV
  RunState& State;
  core::FrontEnd& FrontEnd;
  // The run's workers, which a long item shares out in pieces; none: one pass (unless forced).
  TaskPool* Pool = nullptr;
};

// Skipped = left out by the overwrite policy; Failed = could not be opened, stretched or encoded.
enum class ItemOutcome { Converted, Skipped, Failed, Interrupted };

// Counts an item that has ended into the run's state (an interrupted one counts nowhere).
void CountItemOutcome(ItemOutcome outcome, RunState& state);

// One item on its own, as a run converts them one at a time: its step begins in progress, its
// output is decided (ResolveOutput, which may ask), then it is encoded. On Converted the
// playlist entry has been appended to State.PlaylistEntries.
[[nodiscard]] ItemOutcome ConvertItem(const ItemContext& context, ProgressReporter& progress);

struct EncodedItem {
  ItemOutcome Outcome = ItemOutcome::Skipped;
  std::optional<QString> PlaylistEntry;  // on Converted, unless the name cannot be listed
};

// The encoding of an item whose output has been decided (Verdict Go): open, stretch, analyse,
// mix, encode. Reads context.State only for its ContinueFlag and CommonSourceDir and reports
// only through progress, so that several items may be encoded at once on their own threads
// (given a FrontEnd that takes messages from any thread).
[[nodiscard]] EncodedItem EncodeItem(const ItemContext& context, const ResolvedOutput& output,
                                     ItemProgress& progress);

// Settings beyond what the stretcher takes are limited; the run says so once, before its first item.
void WarnIfTimeStretchLimited(const TimeStretchSettings& settings, core::FrontEnd& frontEnd);

}  // namespace vt::conversion
