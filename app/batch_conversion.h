#pragma once
// The conversion of a batch run ("-run"): the listed items with the options of the preferences
// file and the command line, run as a job on a worker thread while this thread turns its event
// loop for the front end; reported by exit code. Main thread.

#include <QString>
#include <functional>
#include <vector>

#include "core/audio_file_item.h"
#include "core/front_end.h"
#include "core/preferences.h"
#include "core/progress_observer.h"

namespace vt::app {

// Converts items (in list order) and returns the process's exit code: 0 done (every item
// converted or skipped by the overwrite policy), 1 interrupted, 2 destination folder unusable,
// 4 not started because the encoder is missing, 5 done with at least one failed item. The encoders are looked
// for beside the program, then on $PATH. openFolder, when given, opens the destination at the
// end (a front end without a desktop has none).
[[nodiscard]] int RunBatchConversion(std::vector<core::AudioFileItem> items,
                                     const core::Preferences& prefs, core::FrontEnd& frontEnd,
                                     core::ProgressObserver& progress,
                                     const std::function<void(const QString&)>& openFolder = {});

}  // namespace vt::app
