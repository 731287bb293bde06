/*
 * Resizes another widget by mouse or keyboard. Drags and key presses both end in SetTargetHeight,
 * which clamps the height, fixes it on the target and emits HeightChanged. A left press records
 * the pointer's place and the target's height, moves are measured against these two, and the
 * release forgets the place. The target is held by reference and must stay alive while the grip is
 * in use.
 */
#include "ui/overview_grip.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/palette_colours.h"

namespace vt::ui {

namespace {
constexpr int kKeyStep = 8;
constexpr int kPageStep = 80;
}  // namespace

OverviewGrip::OverviewGrip(QWidget& target, QWidget* parent) : QWidget(parent), m_target(target) {
  setObjectName(QStringLiteral("grpOverviewHeight"));
  setAccessibleName(QCoreApplication::translate("vt::ui", "Overview height"));
  const QString hint = QCoreApplication::translate("vt::ui", "Drag, or press Up and Down, to make the waveform overview taller or lower");
  setAccessibleDescription(hint);
  setToolTip(hint);
  setCursor(Qt::SplitVCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(sizeHint().height());
}

// Half a line of text, but at least 8 pixels: with a small font the handle would be hard to hit.
QSize OverviewGrip::sizeHint() const { return {60, std::max(8, fontMetrics().height() / 2)}; }

void OverviewGrip::SetTargetHeight(int pixels) {
  const int height = std::clamp(pixels, kMinimumHeight, kMaximumHeight);
  // The minimum is compared too: a target that merely happens to have this height must still be
  // fixed, or its layout could change it.
  if (height == m_target.height() && m_target.minimumHeight() == height) return;
  m_target.setFixedHeight(height);
  Q_EMIT HeightChanged(height);
}

int OverviewGrip::TargetHeight() const { return m_target.height(); }

void OverviewGrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor text = palette().color(QPalette::WindowText);
  const QColor dots = hasFocus() ? palette().color(QPalette::Highlight) : Blend(palette().color(QPalette::Window), text, 0.5);
  // Three dots in the middle: the usual sign of something to drag.
  const int y = height() / 2 - 1;
  for (int i = -1; i <= 1; ++i) painter.fillRect(QRect(width() / 2 + i * 6 - 1, y, 3, 3), dots);
}

void OverviewGrip::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_pressY = event->globalPosition().y();
  m_pressHeight = m_target.height();
}

void OverviewGrip::mouseMoveEvent(QMouseEvent* event) {
  if (!m_pressY) return QWidget::mouseMoveEvent(event);
  // Counted from the press in global coordinates, since the grip itself may move as the target
  // grows. Pressed at 500 with a height of 100, a move to 530 gives 130.
  SetTargetHeight(m_pressHeight + int(event->globalPosition().y() - *m_pressY));
}

void OverviewGrip::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) m_pressY.reset();
  QWidget::mouseReleaseEvent(event);
}

void OverviewGrip::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Up: SetTargetHeight(TargetHeight() - kKeyStep); break;
    case Qt::Key_Down: SetTargetHeight(TargetHeight() + kKeyStep); break;
    case Qt::Key_PageUp: SetTargetHeight(TargetHeight() - kPageStep); break;
    case Qt::Key_PageDown: SetTargetHeight(TargetHeight() + kPageStep); break;
    default: QWidget::keyPressEvent(event);
  }
}

}  // namespace vt::ui
