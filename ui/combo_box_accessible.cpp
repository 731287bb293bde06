#include "ui/combo_box_accessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace vt::ui {
namespace {

// Qt's combo-box interface as seen from outside (the list it opens, the field of an editable
// one, Open as its action), with the name the control was given.
class NamedComboBox : public QAccessibleWidget {
 public:
  explicit NamedComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

  QString text(QAccessible::Text t) const override {
    const QString value = Combo()->isEditable() ? Combo()->lineEdit()->text() : Combo()->currentText();
    // Unnamed, it reads its value as Qt's own interface does: better than nothing.
    if (t == QAccessible::Name) return Combo()->accessibleName().isEmpty() ? value : Combo()->accessibleName();
    if (t == QAccessible::Value) return value;
    return QAccessibleWidget::text(t);
  }
  int childCount() const override { return Combo()->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Combo()->view());
    if (index == 1 && Combo()->isEditable()) return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == Combo()->view()) return 0;
    if (Combo()->isEditable() && child->object() == Combo()->lineEdit()) return 1;
    return -1;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& actionName) override {
    if (actionName == showMenuAction() || actionName == pressAction()) {
      if (Combo()->view()->isVisible()) {
        Combo()->hidePopup();
      } else {
        Combo()->showPopup();
      }
      return;
    }
    QAccessibleWidget::doAction(actionName);
  }

 private:
  QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* NamedComboBoxFactory(const QString& className, QObject* object) {
  // Every one: the interface is made (and kept) while the box is built, before it has its name.
  auto* combo = qobject_cast<QComboBox*>(object);
  if (className != QLatin1String("QComboBox") || combo == nullptr) return nullptr;
  return new NamedComboBox(combo);
}

}  // namespace

void NameComboBoxesByTheirLabels() {
  static const bool installed = [] {
    QAccessible::installFactory(NamedComboBoxFactory);
    return true;
  }();
  (void)installed;
}

}  // namespace vt::ui
