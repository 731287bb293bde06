#pragma once
// The front end of the window: message boxes with the title and icon of their kind (owned by a
// window or, before the main window exists, by none), the Replace question, the progress window
// and the launcher's progress indicator. GUI thread.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "core/front_end.h"

namespace vt::ui {

class ProgressWindow;

class QtFrontEnd : public core::FrontEnd {
 public:
  explicit QtFrontEnd(QWidget* owner = nullptr);
  ~QtFrontEnd() override;
  void SetOwner(QWidget* owner) { m_owner = owner; }

  void ShowMessage(core::MessageKind kind, const QString& text) override;
  [[nodiscard]] core::TReplaceAction AskReplace(const QString& outputPath) override;
  void ShowProgress(core::ContinueFlag& continueFlag) override;
  void SetStepText(const QString& text) override;
  void SetProgressBars(int fileValue, int overallValue) override;
  void StartTaskbarProgress() override;
  void SetTaskbarProgress(int value) override;
  void EndTaskbarProgress() override;
  void CloseProgress() override;
  void ProcessPendingEvents() override;
  void OpenFolder(const QString& folder) override;

 private:
  QPointer<QWidget> m_owner;
  std::unique_ptr<ProgressWindow> m_progress;
};

}  // namespace vt::ui
