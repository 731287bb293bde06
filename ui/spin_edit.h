#pragma once
// A whole-number field with up and down arrows whose value is brought into its range when the
// field is left: the user may type a number past a bound, which becomes that bound, and text
// that is no number reads as 0 (then brought into the range). GUI thread.

#include <QSpinBox>

namespace vt::ui {

class SpinEdit : public QSpinBox {
  Q_OBJECT
 public:
  explicit SpinEdit(QWidget* parent = nullptr);

  // Takes the typed text as the value (brought into the range) and shows it; done on leaving
  // the field, and by whoever reads the value while the field may still have the focus.
  void Commit();

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  int valueFromText(const QString& text) const override;
  void fixup(QString& input) const override;
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace vt::ui
