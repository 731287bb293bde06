#pragma once
// Keeps the current progress value of a run and hands every change to the observer as one
// whole value; a value that shows nothing new (the bars kept their whole percent) is not handed
// on. Owned by the run; thread of the run.

#include <QString>
#include <optional>

#include "core/progress_observer.h"

namespace vt::conversion {

class ProgressReporter {
 public:
  explicit ProgressReporter(core::ProgressObserver& observer) : m_observer(observer) {}

  // The display opens with both bars at 0 and the taskbar indicator active.
  void Open();
  // A new step with its text and both bars (0 to 100).
  void StartStep(const QString& text, int fileValue, int overallValue);
  void SetBars(int fileValue, int overallValue);
  // Goes out with the next value.
  void SetFilesInProgress(int count) { m_current.FilesInProgress = count; }
  // The end of the run: both bars full, then the display closes and the taskbar indicator ends.
  void Finish();
  void Close();

  [[nodiscard]] const core::RunProgress& Current() const { return m_current; }

 private:
  void Send();

  core::ProgressObserver& m_observer;
  core::RunProgress m_current;
  std::optional<core::RunProgress> m_sent;  // the last value handed on
};

}  // namespace vt::conversion
