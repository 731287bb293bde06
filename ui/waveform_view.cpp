#include "ui/waveform_view.h"

#include <QCoreApplication>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "ui/palette_colours.h"

namespace vt::ui {

namespace {

// A press that moves less than this is a click (seek), more is a drag (loop).
constexpr int kDragPixels = 4;
// What a line or a wave needs against what lies under it to be seen at a glance (the
// 3:1 asked of graphics beside text); a little more is aimed for, as 8-bit blending rounds.
constexpr double kSeenContrast = 3.2;
// The loop's shade while it is on and while it is only set (or being dragged), and the played part's.
constexpr float kLoopAlpha = 0.30f;
constexpr float kIdleLoopAlpha = 0.12f;
constexpr float kPlayedAlpha = 0.15f;

QColor WithAlpha(QColor c, float alpha) {
  c.setAlphaF(alpha);
  return c;
}


// Every colour the overview draws with, from the palette's roles: Base under it all, Text for
// the marks and the play head, Highlight for the played part and the loop.
struct Colours {
  QColor Base, Frame, Wave, PlayedWave, Played, Loop, IdleLoop, Marks, LabelBack;
};

Colours ColoursOf(const QPalette& pal) {
  Colours c;
  c.Base = pal.color(QPalette::Base);
  const QColor text = pal.color(QPalette::Text);
  c.Marks = text;
  c.LabelBack = WithAlpha(c.Base, 0.75f);
  // Not Mid: in dark themes it is often as dark as Base, and the overview's edge vanishes.
  c.Frame = Blend(c.Base, text, 0.45);
  const QColor accent = Distinct(pal.color(QPalette::Highlight), {c.Base}, text, kSeenContrast);
  c.Played = WithAlpha(accent, kPlayedAlpha);
  c.Loop = WithAlpha(accent, kLoopAlpha);
  c.IdleLoop = WithAlpha(accent, kIdleLoopAlpha);
  const QColor inLoop = Over(c.Base, c.Loop);
  const QColor playedInLoop = Over(Over(c.Base, c.Played), c.Loop);
  c.Wave = Distinct(Blend(c.Base, text, 0.6), {c.Base, inLoop}, text, kSeenContrast);
  c.PlayedWave = Distinct(accent, {Over(c.Base, c.Played), playedInLoop}, text, kSeenContrast);
  return c;
}

}  // namespace

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pbWaveform"));
  setAccessibleName(QCoreApplication::translate("vt::ui", "Waveform overview"));
  setAccessibleDescription(QCoreApplication::translate("vt::ui", "Click to seek, drag to select a loop"));
  setToolTip(QCoreApplication::translate("vt::ui", "Click to seek, drag to select a loop"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMouseTracking(false);
}

QSize WaveformView::sizeHint() const { return {300, fontMetrics().height() * 4}; }
QSize WaveformView::minimumSizeHint() const { return {60, fontMetrics().height() * 3}; }

void WaveformView::SetColumns(std::vector<core::PeakRange> columns, double lengthSeconds) {
  m_columns = std::move(columns);
  m_length = m_columns.empty() ? 0 : lengthSeconds;
  m_shown.clear();  // resampled for the device's width when painted
  update();
}

void WaveformView::Clear() {
  SetColumns({}, 0);
  m_playHead.reset();
  m_a.reset();
  m_b.reset();
  m_loopActive = false;
}

void WaveformView::SetPlayHead(std::optional<double> seconds) {
  if (seconds == m_playHead) return;
  m_playHead = seconds;
  update();
}

void WaveformView::SetLoop(std::optional<double> a, std::optional<double> b, bool active) {
  m_a = a;
  m_b = b;
  m_loopActive = active;
  update();
}

double WaveformView::SecondsAt(int x) const {
  if (m_length <= 0 || width() <= 0) return 0;
  return std::clamp(double(x) / width() * m_length, 0.0, m_length);
}

int WaveformView::XOf(double seconds) const {
  if (m_length <= 0) return 0;
  return int(std::lround(seconds / m_length * width()));
}

void WaveformView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  m_shown.clear();  // resampled for the new width when next painted
}

void WaveformView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) update();
}

void WaveformView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const Colours colours = ColoursOf(palette());
  const QRect r = rect();
  painter.fillRect(r, colours.Base);
  // The wave is laid out in device pixels, one column each, so it stays as fine as the screen
  // at 200 % too; device column X spans X/dpr .. (X+1)/dpr here. Unscaled painting draws with
  // the device's own scale, which is what a grab or a print of the widget has.
  const double dpr = std::max(1.0, painter.deviceTransform().m11());
  const int columns = std::max(1, int(std::lround(r.width() * dpr)));
  const double rows = r.height() * dpr;
  auto at = [dpr](double device) { return device / dpr; };
  auto columnOf = [&](double seconds) { return m_length > 0 ? int(std::lround(seconds / m_length * columns)) : 0; };
  auto band = [&](int from, int to, const QColor& colour) {  // device columns [from, to)
    if (to > from) painter.fillRect(QRectF(at(from), r.top(), at(to - from), r.height()), colour);
  };
  if (!m_columns.empty()) {
    if (m_shown.size() != std::size_t(columns)) m_shown = core::ResamplePeaks(m_columns, std::size_t(columns));
    const int playX = m_playHead ? columnOf(*m_playHead) : -1;
    // The loop's stretch, or the one being dragged.
    if (m_dragX && m_pressX) {
      const auto [lo, hi] = std::minmax(*m_pressX, *m_dragX);
      band(int(std::lround(lo * dpr)), int(std::lround(hi * dpr)), colours.Loop);
    } else if (m_a && m_b) {
      const int a = columnOf(*m_a);
      const int b = columnOf(*m_b);
      band(std::min(a, b), std::max(a, b), m_loopActive ? colours.Loop : colours.IdleLoop);
    }
    band(0, playX, colours.Played);
    const double mid = rows / 2.0;
    const double half = rows / 2.0 - 2 * dpr;
    for (int x = 0; x < int(m_shown.size()); ++x) {
      const core::PeakRange& c = m_shown[std::size_t(x)];
      if (c.IsEmpty()) continue;
      const double top = std::floor(mid - std::clamp(c.Max, -1.0f, 1.0f) * half);
      const double bottom = std::max(top + 1, std::ceil(mid - std::clamp(c.Min, -1.0f, 1.0f) * half));
      painter.fillRect(QRectF(at(x), r.top() + at(top), at(1), at(bottom - top)),
                       x < playX ? colours.PlayedWave : colours.Wave);
    }
    // A and B: dashed lines a logical pixel wide, labelled on a backing so that they read over the wave.
    const int labelHeight = fontMetrics().height();
    auto mark = [&](std::optional<double> seconds, const QString& label) {
      if (!seconds) return;
      const double x = at(columnOf(*seconds));
      for (int y = r.top(); y < r.bottom(); y += 6) {
        painter.fillRect(QRectF(x, y, 1, std::min(3, r.bottom() - y)), colours.Marks);
      }
      const QRectF box(x + 2, r.top() + 1, fontMetrics().horizontalAdvance(label) + 2, labelHeight);
      painter.fillRect(box, colours.LabelBack);
      painter.setPen(colours.Marks);
      painter.drawText(box, Qt::AlignCenter, label);
    };
    mark(m_a, QStringLiteral("A"));
    mark(m_b, QStringLiteral("B"));
    if (playX >= 0) painter.fillRect(QRectF(at(playX) - 1, r.top(), 2, r.height()), colours.Marks);
  }
  // The edge last, so that nothing covers it.
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colours.Frame);
  painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colours.Frame);
  painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colours.Frame);
  painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colours.Frame);
}

void WaveformView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || m_length <= 0) return QWidget::mousePressEvent(event);
  m_pressX = int(event->position().x());
  m_dragX.reset();
}

void WaveformView::mouseMoveEvent(QMouseEvent* event) {
  if (!m_pressX) return QWidget::mouseMoveEvent(event);
  const int x = std::clamp(int(event->position().x()), 0, width());
  if (m_dragX || std::abs(x - *m_pressX) >= kDragPixels) {
    m_dragX = x;
    update();
  }
}

void WaveformView::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_pressX || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const int press = *m_pressX;
  const std::optional<int> drag = m_dragX;
  m_pressX.reset();
  m_dragX.reset();
  update();
  if (drag) {
    const auto [lo, hi] = std::minmax(press, *drag);
    Q_EMIT LoopSelected(SecondsAt(lo), SecondsAt(hi));
  } else {
    Q_EMIT SeekRequested(SecondsAt(press));
  }
}

}  // namespace vt::ui
