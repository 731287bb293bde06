#pragma once
// The one road from the preferences to a run, for the window and the batch run alike: the run's
// settings made from the loaded preferences and the list's items taken in list order. GUI or
// main thread (the list is read there).

#include <vector>

#include "conversion/conversion_run.h"
#include "core/audio_file_item.h"
#include "core/file_list.h"
#include "core/preferences.h"

namespace vt::conversion {

// What a front end adds of its own to what the preferences say.
struct FrontEndRun {
  bool CommandLineRun = false;  // a batch run: reported by exit code
  bool Autonumerate = false;    // the window's switch; never set for a batch run
};

// The options, the time-stretch settings and the job count from prefs; the encoders looked for
// beside the program (its folder's bytes kept), then on $PATH.
[[nodiscard]] RunSettings RunSettingsFrom(const core::Preferences& prefs, const FrontEndRun& frontEnd);

// A copy of every item of the list, in list order: the run works on it while the list may change.
[[nodiscard]] std::vector<core::AudioFileItem> ListItems(const core::FileList& list);

}  // namespace vt::conversion
