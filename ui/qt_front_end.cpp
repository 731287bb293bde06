#include "ui/qt_front_end.h"

#include <QMessageBox>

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

}  // namespace vt::ui
