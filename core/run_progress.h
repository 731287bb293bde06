#pragma once
// One value of a conversion run's progress: everything the progress window, the taskbar
// indicator and the terminal's progress line show. A plain value; any thread.

#include <QString>

namespace vt::core {

// The taskbar indicator: NoProgress is inactive, Normal shows OverallValue.
enum class TaskbarState { NoProgress, Normal };

struct RunProgress {
  // The progress display is open: from the first value of a run that has passed its checks
  // to its last value, which has Shown false.
  bool Shown = false;
  // Counts the run's steps from 1 ("Analysing: a.wav", then "Encoding: a.wav", ...); 0 before
  // the first. A new number is a new step even when its text equals the one before (two
  // files of the same name from different folders).
  int Step = 0;
  QString StepText;
  int FileValue = 0;     // the current file's bar, 0 to 100
  int OverallValue = 0;  // the whole run's bar and the taskbar value, 0 to 100
  TaskbarState Taskbar = TaskbarState::NoProgress;
  // How many files are being converted at this moment when a run converts several at once;
  // 0 in a run that converts one at a time.
  int FilesInProgress = 0;

  friend bool operator==(const RunProgress&, const RunProgress&) = default;
};

}  // namespace vt::core
