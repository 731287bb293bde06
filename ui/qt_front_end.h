#pragma once
// The front end of the window: message boxes with the title and icon of their kind (owned by a
// window or, before the main window exists, by none), the Replace question, and the progress
// window with the launcher's progress indicator, driven by a run's progress values. GUI thread
// (the front end's thread of a conversion job).

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "core/front_end.h"
#include "core/progress_observer.h"

namespace vt::ui {

class ProgressWindow;

class QtFrontEnd : public core::FrontEnd, public core::ProgressObserver {
 public:
  explicit QtFrontEnd(QWidget* owner = nullptr);
  ~QtFrontEnd() override;
  void SetOwner(QWidget* owner) { m_owner = owner; }
  // The source files of the run that asks next (none: no output counts as a source), so that
  // the Replace question knows an output that would overwrite its own source.
  void SetRunSources(QStringList sourcePaths) { m_runSources = std::move(sourcePaths); }

  void ShowMessage(core::MessageKind kind, const QString& text) override;
  [[nodiscard]] core::TReplaceAction AskReplace(const QString& outputPath) override;

  // The progress window opens with the first shown value and closes a moment after the last,
  // so that its full bars are seen; a message or question closes it at once.
  void ProgressChanged(const core::RunProgress& progress) override;
  void SetContinueFlag(core::ContinueFlag* flag) override;

  // The folder in the desktop's file browser.
  static void OpenFolder(const QString& folder);

 private:
  void CloseProgressNow();

  QPointer<QWidget> m_owner;
  QStringList m_runSources;
  core::ContinueFlag* m_flag = nullptr;
  // Owned by the owner window while there is one (which may go first), else by this; closed
  // by CloseProgressNow either way.
  QPointer<ProgressWindow> m_progress;
  core::RunProgress m_shown;  // the last value applied
  QTimer m_closeTimer;
};

}  // namespace vt::ui
