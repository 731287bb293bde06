/*
 * Forwards each call under one mutex shared by both interfaces, so messages, questions and
 * progress from different threads never overlap.
 */
#include "conversion/serialized_front_end.h"

namespace vt::conversion {

void SerializedFrontEnd::ShowMessage(core::MessageKind kind, const QString& text) {
  const std::lock_guard lock(m_mutex);
  m_frontEnd.ShowMessage(kind, text);
}

// Other threads' calls wait until the answer is in; the recursive mutex still admits nested calls
// from this thread.
core::TReplaceAction SerializedFrontEnd::AskReplace(const QString& outputPath) {
  const std::lock_guard lock(m_mutex);
  return m_frontEnd.AskReplace(outputPath);
}

void SerializedFrontEnd::ProgressChanged(const core::RunProgress& progress) {
  const std::lock_guard lock(m_mutex);
  m_progress.ProgressChanged(progress);
}

void SerializedFrontEnd::SetContinueFlag(core::ContinueFlag* flag) {
  const std::lock_guard lock(m_mutex);
  m_progress.SetContinueFlag(flag);
}

}  // namespace vt::conversion
