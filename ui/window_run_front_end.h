#pragma once
// The front end of a conversion started from the main window: the window's message boxes, the
// Replace question and the progress window of its Qt front end, plus the window's own hooks
// around the run (locking the list controls, stopping the preview, coming to the front).
// GUI thread.

#include "core/front_end.h"

namespace vt::ui {

class QtFrontEnd;
class TfmMain;

class WindowRunFrontEnd : public core::FrontEnd {
 public:
  WindowRunFrontEnd(QtFrontEnd& frontEnd, TfmMain& window) : m_frontEnd(frontEnd), m_window(window) {}

  void ShowMessage(core::MessageKind kind, const QString& text) override;
  [[nodiscard]] core::TReplaceAction AskReplace(const QString& outputPath) override;
  void ShowProgress(core::ContinueFlag& continueFlag) override;
  void SetStepText(const QString& text) override;
  void SetProgressBars(int fileValue, int overallValue) override;
  void StartTaskbarProgress() override;
  void SetTaskbarProgress(int value) override;
  void EndTaskbarProgress() override;
  void HoldFinalProgress() override;
  void CloseProgress() override;
  void ProcessPendingEvents() override;
  void OpenFolder(const QString& folder) override;

  void StopPreview() override;
  void EnableDisableListControls(bool enable) override;
  void BringToForeground() override;

 private:
  QtFrontEnd& m_frontEnd;
  TfmMain& m_window;
};

}  // namespace vt::ui
