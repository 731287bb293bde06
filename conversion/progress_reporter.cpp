/*
 * Changes one progress record in place and sends it whole, so fields a call leaves alone go out
 * with their last values.
 */
#include "conversion/progress_reporter.h"

namespace vt::conversion {

void ProgressReporter::Open() {
  m_current = {};
  m_current.Shown = true;
  m_current.Taskbar = core::TaskbarState::Normal;
  Send();
}

// The counter rises even when the text repeats, so an observer can tell a new step from a bar
// update.
void ProgressReporter::StartStep(const QString& text, int fileValue, int overallValue) {
  ++m_current.Step;
  m_current.StepText = text;
  m_current.FileValue = fileValue;
  m_current.OverallValue = overallValue;
  Send();
}

void ProgressReporter::SetBars(int fileValue, int overallValue) {
  m_current.FileValue = fileValue;
  m_current.OverallValue = overallValue;
  Send();
}

void ProgressReporter::Finish() { SetBars(100, 100); }

void ProgressReporter::Close() {
  m_current.Shown = false;
  m_current.Taskbar = core::TaskbarState::NoProgress;
  Send();
}

}  // namespace vt::conversion
