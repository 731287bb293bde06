#pragma once
// Converts one list item: names its output, opens it, applies its speed values, optionally
// normalises and mixes down to mono, and pulls the audio block by block into the encoder or the
// WAV writer, updating the progress and testing the continue flag between blocks. Thread of the
// run (a worker); it reaches the front end only through the context's FrontEnd and Progress.

#include <QString>
#include <cstdint>
#include <vector>

#include "conversion/progress_reporter.h"
#include "conversion/run_state.h"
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
  ProgressReporter& Progress;
};

enum class ItemOutcome { Converted, Skipped, Interrupted };

// On Converted the playlist entry has been appended to State.PlaylistEntries.
[[nodiscard]] ItemOutcome ConvertItem(const ItemContext& context);

}  // namespace vt::conversion
