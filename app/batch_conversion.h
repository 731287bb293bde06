#pragma once
// The conversion of a batch run ("-run"): the listed items with the options of the preferences
// file and the command line, reported by exit code. Main thread.

#include <vector>

#include "core/audio_file_item.h"
#include "core/front_end.h"
#include "core/preferences.h"

namespace vt::app {

// Converts items (in list order) and returns the process's exit code: 0 done (also when the
// encoder is missing), 1 interrupted, 2 destination folder unusable. The encoders are looked
// for beside the program, then on $PATH.
[[nodiscard]] int RunBatchConversion(const std::vector<core::AudioFileItem>& items,
                                     const core::Preferences& prefs, core::FrontEnd& frontEnd);

}  // namespace vt::app
