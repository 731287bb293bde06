/*
 * Adapts the main window to the front end interface a conversion run talks to. Calls about
 * messages, questions, progress and folders pass unchanged to the Qt front end, while stopping the
 * preview, locking the list and coming forward go to the window. It holds only references and no
 * state of its own, so both objects must outlive it.
 */
#include "ui/window_run_front_end.h"

#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/qt_front_end.h"

namespace vt::ui {

void WindowRunFrontEnd::ShowMessage(core::MessageKind kind, const QString& text) { m_frontEnd.ShowMessage(kind, text); }
core::TReplaceAction WindowRunFrontEnd::AskReplace(const QString& outputPath) {
  return m_frontEnd.AskReplace(outputPath);
}
void WindowRunFrontEnd::ShowProgress(core::ContinueFlag& continueFlag) { m_frontEnd.ShowProgress(continueFlag); }
void WindowRunFrontEnd::SetStepText(const QString& text) { m_frontEnd.SetStepText(text); }
void WindowRunFrontEnd::SetProgressBars(int fileValue, int overallValue) {
  m_frontEnd.SetProgressBars(fileValue, overallValue);
}
void WindowRunFrontEnd::StartTaskbarProgress() { m_frontEnd.StartTaskbarProgress(); }
void WindowRunFrontEnd::SetTaskbarProgress(int value) { m_frontEnd.SetTaskbarProgress(value); }
void WindowRunFrontEnd::EndTaskbarProgress() { m_frontEnd.EndTaskbarProgress(); }
void WindowRunFrontEnd::HoldFinalProgress() { m_frontEnd.HoldFinalProgress(); }
void WindowRunFrontEnd::CloseProgress() { m_frontEnd.CloseProgress(); }
void WindowRunFrontEnd::ProcessPendingEvents() { m_frontEnd.ProcessPendingEvents(); }
void WindowRunFrontEnd::OpenFolder(const QString& folder) { m_frontEnd.OpenFolder(folder); }

// The request goes through the window's shared state, so this class needs no knowledge of the
// preview's controls.
void WindowRunFrontEnd::StopPreview() { m_window.State().RequestStopPreview(); }
void WindowRunFrontEnd::EnableDisableListControls(bool enable) { m_window.EnableDisableListControls(enable); }
void WindowRunFrontEnd::BringToForeground() {
  // Showing comes first because raising a minimized window does not restore it.
  m_window.showNormal();
  m_window.raise();
  m_window.activateWindow();
}

}  // namespace vt::ui
