#include "ui/qt_front_end.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QMessageBox>
#include <QPushButton>

#include "core/message_table.h"

namespace vt::ui {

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
  using core::TReplaceAction;
  QMessageBox box(QMessageBox::Question, QStringLiteral("Replace"),
                  core::Message(core::MessageId::ReplaceQuestion).arg(outputPath), QMessageBox::NoButton,
                  m_owner.data());
  QPushButton* replace = box.addButton(QStringLiteral("&Replace"), QMessageBox::AcceptRole);
  QPushButton* skip = box.addButton(QStringLiteral("&Skip"), QMessageBox::AcceptRole);
  QPushButton* rename = box.addButton(QStringLiteral("Re&name"), QMessageBox::AcceptRole);
  box.addButton(QMessageBox::Cancel);
  auto* all = new QCheckBox(QStringLiteral("Apply this action to all files"), &box);
  box.setCheckBox(all);
  box.exec();
  const bool toAll = all->isChecked();
  if (box.clickedButton() == replace) return toAll ? TReplaceAction::raReplaceAll : TReplaceAction::raReplace;
  if (box.clickedButton() == skip) return toAll ? TReplaceAction::raSkipAll : TReplaceAction::raSkip;
  if (box.clickedButton() == rename) return toAll ? TReplaceAction::raRenameAll : TReplaceAction::raRename;
  return TReplaceAction::raCancel;
}

void QtFrontEnd::ProcessPendingEvents() { QCoreApplication::processEvents(); }

// A failure to open the folder is not reported.
void QtFrontEnd::OpenFolder(const QString& folder) {
  (void)QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

}  // namespace vt::ui
