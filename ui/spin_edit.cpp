#include "ui/spin_edit.h"

#include <QLineEdit>
#include <algorithm>

namespace vt::ui {

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent) {
  // Digits past a bound must be typable, so that leaving the field can bring them back.
  setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

QValidator::State SpinEdit::validate(QString& input, int& /*pos*/) const {
  const QString text = input.trimmed();
  if (text.isEmpty() || text == u"-" || text == u"+") return QValidator::Intermediate;
  bool ok = false;
  const qlonglong number = text.toLongLong(&ok);
  // At most ten digits: more could not be read as a number at all.
  if (!ok || text.size() > 11) return QValidator::Invalid;
  return number >= minimum() && number <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

int SpinEdit::valueFromText(const QString& text) const {
  bool ok = false;
  const qlonglong number = text.trimmed().toLongLong(&ok);
  return static_cast<int>(std::clamp<qlonglong>(ok ? number : 0, minimum(), maximum()));
}

void SpinEdit::fixup(QString& input) const { input = textFromValue(valueFromText(input)); }

void SpinEdit::Commit() {
  const int v = valueFromText(lineEdit()->text());
  setValue(v);
  // setValue leaves the text alone when the value did not change ("20000" over 10000).
  lineEdit()->setText(textFromValue(v));
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
  Commit();
  QSpinBox::focusOutEvent(event);
}

}  // namespace vt::ui
