#include "ui/qt_front_end.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <QVariantMap>

#include "ui/progress_window.h"
#include "ui/replace_dialog.h"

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
  signal << QStringLiteral("application://velotool.desktop") << properties;
  bus.send(signal);
}

}  // namespace

QtFrontEnd::QtFrontEnd(QWidget* owner) : m_owner(owner) {}
QtFrontEnd::~QtFrontEnd() = default;

void QtFrontEnd::ShowMessage(core::MessageKind kind, const QString& text) {
  QMessageBox::Icon icon = QMessageBox::Information;
  switch (kind) {
    case core::MessageKind::Error: icon = QMessageBox::Critical; break;
    case core::MessageKind::Warning: icon = QMessageBox::Warning; break;
    case core::MessageKind::Information: icon = QMessageBox::Information; break;
  }
  QMessageBox box(icon, core::MessageTitle(kind), text, QMessageBox::Ok, m_owner.data());
  box.setObjectName(QStringLiteral("MessageBox"));
  box.exec();
}

core::TReplaceAction QtFrontEnd::AskReplace(const QString& outputPath) {
  ReplaceDialog dialog(outputPath, m_owner.data());
  if (dialog.exec() != QDialog::Accepted) return core::TReplaceAction::raCancel;
  return dialog.ReplaceAction();
}

void QtFrontEnd::ShowProgress(core::ContinueFlag& continueFlag) {
  m_progress = std::make_unique<ProgressWindow>(continueFlag, m_owner.data());
  m_progress->show();
}

void QtFrontEnd::SetStepText(const QString& text) {
  if (m_progress) m_progress->SetStepText(text);
}

void QtFrontEnd::SetProgressBars(int fileValue, int overallValue) {
  if (m_progress) m_progress->SetBars(fileValue, overallValue);
}

void QtFrontEnd::StartTaskbarProgress() { SendLauncherProgress(true, 0); }
void QtFrontEnd::SetTaskbarProgress(int value) { SendLauncherProgress(true, value); }
void QtFrontEnd::EndTaskbarProgress() { SendLauncherProgress(false, 0); }

void QtFrontEnd::CloseProgress() { m_progress.reset(); }

void QtFrontEnd::ProcessPendingEvents() { QCoreApplication::processEvents(); }

void QtFrontEnd::OpenFolder(const QString& folder) {
  (void)QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace vt::ui
