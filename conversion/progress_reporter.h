#pragma once
// Keeps the current progress value of a run and hands every change to the observer as one
// whole value. Owned by the run; thread of the run.

#include <QString>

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
  void Send() { m_observer.ProgressChanged(m_current); }

  core::ProgressObserver& m_observer;
  core::RunProgress m_current;
};

}  // namespace vt::conversion
