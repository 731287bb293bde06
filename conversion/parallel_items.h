#pragma once
// Converts the items of a run up to a given number at a time. The decisions of each item (its
// output folder and name, the overwrite handling and its question, a free name) are taken in
// list order on the calling thread before the item starts; the encodings run on worker threads
// of their own, each with its own streams and encoder. The playlist entries come out in list
// order. Thread of the run; frontEnd and progress reporting must take calls from any thread.

#include <QString>
#include <vector>

#include "conversion/progress_reporter.h"
#include "conversion/run_state.h"
#include "core/audio_file_item.h"
#include "core/conversion_options.h"
#include "core/front_end.h"
#include "core/time_stretch_settings.h"

namespace vt::conversion {

struct ParallelRun {
  const std::vector<core::AudioFileItem>& Items;
  const core::ConversionOptions& Options;
  core::TimeStretchSettings TimeStretch;
  bool Autonumerate = false;
  QString EncoderPath;
  int Jobs = 2;  // at least 2
};

// Returns true when the run was interrupted: Cancel (the continue flag cleared; every running
// item stops, its encoder is waited for) or Cancel in the overwrite question (the items
// already running are finished, as one at a time they would have been before it). Appends the
// converted items' playlist entries to state.PlaylistEntries in list order and counts the
// failed ones in state.FailedItems.
[[nodiscard]] bool ConvertItemsAtOnce(const ParallelRun& run, RunState& state, core::FrontEnd& frontEnd,
                                      ProgressReporter& progress);

// The number of items converted at once for a setting (0 = one per available core) and a list
// of count items: at least 1, at most count.
[[nodiscard]] int EffectiveJobs(int setting, std::size_t count);

}  // namespace vt::conversion
