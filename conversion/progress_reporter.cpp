#include "conversion/progress_reporter.h"

namespace vt::conversion {

void ProgressReporter::Send() {
  // Every block of audio reports its position; most of them move no bar by a whole percent.
  if (m_sent == m_current) return;
  m_sent = m_current;
  m_observer.ProgressChanged(m_current);
}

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
