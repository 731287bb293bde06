#pragma once
// A label that works as a web link: blue, red while the mouse is over it, a pointing-hand
// cursor, and Clicked on a click or on Enter or Space while it has the focus. GUI thread.

#include <QLabel>

namespace vt::ui {

class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  LinkLabel(const QString& text, QWidget* parent);

 Q_SIGNALS:
  void Clicked();
  void MouseEntered();
  void MouseLeft();

 public:
  // The label's text colour; the owner switches it on MouseEntered and MouseLeft.
  void SetTextColor(const QColor& color);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace vt::ui
