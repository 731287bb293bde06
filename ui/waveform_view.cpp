#include "ui/waveform_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vt::ui {

namespace {

// A press that moves less than this is a click (seek), more is a drag (loop).
constexpr int kDragPixels = 4;

QColor Blend(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                          float(a.blueF() * (1 - t) + b.blueF() * t));
}

}  // namespace

WaveformView::WaveformView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pbWaveform"));
  setAccessibleName(QStringLiteral("Waveform overview"));
  setAccessibleDescription(QStringLiteral("Click to seek, drag to select a loop"));
  setToolTip(QStringLiteral("Click to seek, drag to select a loop"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMouseTracking(false);
}

QSize WaveformView::sizeHint() const { return {300, fontMetrics().height() * 4}; }
QSize WaveformView::minimumSizeHint() const { return {60, fontMetrics().height() * 3}; }

void WaveformView::SetColumns(std::vector<core::PeakRange> columns, double lengthSeconds) {
  m_columns = std::move(columns);
  m_length = m_columns.empty() ? 0 : lengthSeconds;
  m_shown = core::ResamplePeaks(m_columns, std::size_t(std::max(1, width())));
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
  m_shown = core::ResamplePeaks(m_columns, std::size_t(std::max(1, width())));
}

void WaveformView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) update();
}

void WaveformView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QPalette& pal = palette();
  const QColor base = pal.color(QPalette::Base);
  const QColor text = pal.color(QPalette::Text);
  const QColor highlight = pal.color(QPalette::Highlight);
  const QRect r = rect();
  painter.fillRect(r, base);
  painter.setPen(pal.color(QPalette::Mid));
  painter.drawRect(r.adjusted(0, 0, -1, -1));
  if (m_shown.empty() || m_columns.empty()) {
    return;
  }
  const int playX = m_playHead ? XOf(*m_playHead) : -1;
  // The loop's stretch, or the one being dragged.
  std::optional<std::pair<int, int>> span;
  if (m_dragX && m_pressX) {
    span = std::minmax(*m_pressX, *m_dragX);
  } else if (m_a && m_b) {
    span = std::minmax(XOf(*m_a), XOf(*m_b));
  }
  if (span) {
    QColor shade = highlight;
    shade.setAlphaF(m_loopActive || m_dragX ? 0.28f : 0.12f);
    painter.fillRect(QRect(QPoint(span->first, r.top()), QPoint(span->second, r.bottom())), shade);
  }
  if (playX > 0) {
    QColor played = highlight;
    played.setAlphaF(0.15f);
    painter.fillRect(QRect(0, r.top(), playX, r.height()), played);
  }
  const double mid = r.height() / 2.0;
  const double half = r.height() / 2.0 - 2;
  const QColor unplayedWave = Blend(base, text, 0.65);
  const QColor playedWave = highlight;
  for (int x = 0; x < int(m_shown.size()) && x < r.width(); ++x) {
    const core::PeakRange& c = m_shown[std::size_t(x)];
    if (c.IsEmpty()) continue;
    const int top = int(std::floor(mid - std::clamp(c.Max, -1.0f, 1.0f) * half));
    const int bottom = int(std::ceil(mid - std::clamp(c.Min, -1.0f, 1.0f) * half));
    painter.setPen(x < playX ? playedWave : unplayedWave);
    painter.drawLine(x, top, x, std::max(top, bottom));
  }
  auto mark = [&](std::optional<double> at, const QString& label) {
    if (!at) return;
    const int x = XOf(*at);
    painter.setPen(QPen(text, 1, Qt::DashLine));
    painter.drawLine(x, r.top(), x, r.bottom());
    painter.setPen(text);
    painter.drawText(QRect(x + 2, r.top() + 1, 40, fontMetrics().height()), Qt::AlignLeft | Qt::AlignTop, label);
  };
  mark(m_a, QStringLiteral("A"));
  mark(m_b, QStringLiteral("B"));
  if (playX >= 0) {
    painter.setPen(QPen(text, 2));
    painter.drawLine(playX, r.top(), playX, r.bottom());
  }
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
