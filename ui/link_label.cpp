/*
 * Turns pointer and key events into signals and leaves the response, such as recolouring the text,
 * to whoever connects to them.
 */
#include "ui/link_label.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace vt::ui {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setCursor(Qt::PointingHandCursor);
  // A link the keyboard cannot reach would leave keyboard users without the home page.
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(text);
}

void LinkLabel::SetTextColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::WindowText, color);
  setPalette(p);
}

void LinkLabel::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  Q_EMIT MouseEntered();
}

void LinkLabel::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  Q_EMIT MouseLeft();
}

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
  QLabel::mouseReleaseEvent(event);
  // Qt sends the release to the widget that took the press, even off the label, so dragging away
  // before letting go cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) Q_EMIT Clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    Q_EMIT Clicked();
    return;
  }
  // Other keys must reach the base class, or Tab and the parent's keys would stop working here.
  QLabel::keyPressEvent(event);
}

}  // namespace vt::ui
