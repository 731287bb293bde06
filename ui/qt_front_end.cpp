#include "ui/qt_front_end.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>
#include <QVariantMap>

#include "conversion/run_sources.h"
#include "core/file_name_bytes.h"
#include "core/file_system.h"
#include "ui/list_message_box.h"
#include "ui/progress_window.h"
#include "ui/replace_dialog.h"
#include "ui/window_placement.h"

namespace vt::ui {

namespace {

// The desktop's launcher-entry progress, where a session bus exists; nothing otherwise.
void SendLauncherProgress(bool visible, int value) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/velotune/LauncherEntry"),
                                                   QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                   QStringLiteral("Update"));
  QVariantMap properties;
  properties.insert(QStringLiteral("progress-visible"), visible);
  properties.insert(QStringLiteral("progress"), value / 100.0);
  // The installed desktop entry, the one the window's desktop file name names too.
  signal << QStringLiteral("application://" VT_DESKTOP_ID ".desktop") << properties;
  bus.send(signal);
}

}  // namespace

// Lines after a message's first that a plain message box still shows.
constexpr int kInlineListLines = 10;

// Long enough for the full bars to be seen, short enough not to be waited for.
constexpr int kHoldFinalProgressMs = 100;

QtFrontEnd::QtFrontEnd(QWidget* owner) : m_owner(owner) {
  m_closeTimer.setSingleShot(true);
  m_closeTimer.setInterval(kHoldFinalProgressMs);
  QObject::connect(&m_closeTimer, &QTimer::timeout, [this] { CloseProgressNow(); });
}

// Without an owner window the progress window has no parent that would delete it.
QtFrontEnd::~QtFrontEnd() { CloseProgressNow(); }

void QtFrontEnd::ShowMessage(core::MessageKind kind, const QString& text) {
  if (m_closeTimer.isActive()) CloseProgressNow();
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (kind) {
    case core::MessageKind::Error: icon = QMessageBox::Critical; break;
    case core::MessageKind::Warning: icon = QMessageBox::Warning; break;
    case core::MessageKind::Information: icon = QMessageBox::Information; break;
  }
  const QString shown = core::DisplayFileName(text);
  // A long list of files scrolls inside a box that fits the screen.
  if (const std::optional<ListMessage> list = SplitListMessage(shown, kInlineListLines)) {
    ListMessageBox box(icon, core::MessageTitle(kind), *list, m_owner.data());
    box.exec();
    return;
  }
  QMessageBox box(icon, core::MessageTitle(kind), shown, QMessageBox::Ok, m_owner.data());
  box.setObjectName(QStringLiteral("MessageBox"));
  box.exec();
}

core::TReplaceAction QtFrontEnd::AskReplace(const QString& outputPath) {
  if (m_closeTimer.isActive()) CloseProgressNow();
  ReplaceDialog dialog(core::DisplayFileName(outputPath), m_owner.data(),
                       conversion::IsSourceOfRun(outputPath, m_runSources));
  // Both centred on the main window, the question would hide the progress window exactly.
  if (m_progress && m_progress->isVisible() && m_progress->screen()) {
    dialog.adjustSize();
    const QRect keep = m_progress->frameGeometry();
    // The question's frame is not known before it is shown; the progress window's is alike.
    const QSize frame = dialog.size() + keep.size() - m_progress->size();
    dialog.move(PlaceApart(keep, frame, m_progress->screen()->availableGeometry()));
  }
  if (dialog.exec() != QDialog::Accepted) return core::TReplaceAction::raCancel;
  return dialog.ReplaceAction();
}

void QtFrontEnd::SetContinueFlag(core::ContinueFlag* flag) {
  m_flag = flag;
  // During the hold the old window keeps its null flag; the new one waits in m_flag for the window
  // that ProgressChanged creates next.
  if (m_progress && !m_closeTimer.isActive()) m_progress->SetContinueFlag(flag);
}

void QtFrontEnd::ProgressChanged(const core::RunProgress& progress) {
  // A run that starts within the 100 ms hold gets a fresh window. CloseProgressNow also stops the
  // timer, so the update below applies to the new window at once.
  if (progress.Shown && (!m_progress || m_closeTimer.isActive())) {
    CloseProgressNow();
    m_progress = new ProgressWindow(m_flag, m_owner.data());
    m_progress->show();
  }
  if (m_progress && !m_closeTimer.isActive()) {
    if (progress.Step != 0) m_progress->SetStepText(core::DisplayFileName(progress.StepText));  // else the design text stays
    m_progress->SetBars(progress.FileValue, progress.OverallValue);
  }
  // Compared with the last applied value, so unchanged progress sends nothing. Going from Normal
  // at 40 to Normal at 41 sends 0.41; leaving Normal hides the indicator once, and changes between
  // other states send nothing.
  if (progress.Taskbar != m_shown.Taskbar || progress.OverallValue != m_shown.OverallValue) {
    if (progress.Taskbar == core::TaskbarState::Normal) {
      SendLauncherProgress(true, progress.OverallValue);
    } else if (m_shown.Taskbar == core::TaskbarState::Normal) {
      SendLauncherProgress(false, 0);
    }
  }
  if (!progress.Shown && m_progress && !m_closeTimer.isActive()) {
    m_progress->SetContinueFlag(nullptr);  // the run is over: its flag may go
    m_closeTimer.start();
  }
  // Stored last, as the launcher comparison above needs the previous value.
  m_shown = progress;
}

void QtFrontEnd::CloseProgressNow() {
  m_closeTimer.stop();
  // Deleting the window also resets the QPointer, so a second call does nothing.
  delete m_progress.data();  // null when its owner window has already taken it along
}

void QtFrontEnd::OpenFolder(const QString& folder) {
  // From the folder's bytes: fromLocalFile would send a Latin-1 folder as U+FFFD, another folder.
  (void)QDesktopServices::openUrl(core::UrlOfLocalPath(folder));
}

}  // namespace vt::ui
