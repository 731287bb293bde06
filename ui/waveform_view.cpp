#include "ui/waveform_view.h"

#include <QCoreApplication>

#include <QEvent>
#include <QKeyEvent>
#include <QWheelEvent>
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
constexpr float kNamedLoopAlpha = 0.5f;
// A press this near a marker picks it.
constexpr int kMarkerPixels = 4;
// One notch of the wheel zooms by this much, and scrolls this part of the view.
constexpr double kZoomStep = 1.25;
constexpr double kScrollPart = 0.1;
// The play head is kept this part of the view away from its edges.
constexpr double kViewMargin = 0.1;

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
  const QString hint = QCoreApplication::translate(
      "vt::ui",
      "Click to seek, drag to select a loop; Ctrl+wheel zooms, the wheel scrolls; double-click a marker to rename "
      "it, Delete removes the selected marker");
  setAccessibleDescription(hint);
  setToolTip(hint);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(false);
}

QSize WaveformView::sizeHint() const { return {300, fontMetrics().height() * 4}; }
QSize WaveformView::minimumSizeHint() const { return {60, fontMetrics().height() * 3}; }

void WaveformView::SetColumns(std::vector<core::PeakRange> columns, double lengthSeconds) {
  m_columns = std::move(columns);
  const double length = m_columns.empty() ? 0 : lengthSeconds;
  if (length != m_length) {
    m_zoom = 1;
    m_viewStart = 0;
  }
  m_length = length;
  m_shown.clear();  // resampled for the device's width when painted
  update();
}

void WaveformView::Clear() {
  SetColumns({}, 0);
  m_playHead.reset();
  m_a.reset();
  m_b.reset();
  m_loopActive = false;
  m_markers.clear();
  m_namedLoops.clear();
  m_selectedMarker.reset();
}

void WaveformView::SetMarkers(std::vector<core::Marker> markers) {
  m_markers = std::move(markers);
  if (m_selectedMarker && *m_selectedMarker >= m_markers.size()) m_selectedMarker.reset();
  update();
}

void WaveformView::SetNamedLoops(std::vector<core::NamedLoop> loops) {
  m_namedLoops = std::move(loops);
  update();
}

void WaveformView::SelectMarker(std::optional<std::size_t> index) {
  m_selectedMarker = index && *index < m_markers.size() ? index : std::nullopt;
  update();
}

void WaveformView::ZoomAround(int x, double zoom) {
  if (m_length <= 0) return;
  const double anchor = SecondsAt(x);
  m_zoom = std::clamp(zoom, 1.0, kMaxZoom);
  m_shown.clear();
  ScrollTo(anchor - double(x) / std::max(1, width()) * ViewSeconds());
}

void WaveformView::ScrollTo(double seconds) {
  const double start = std::clamp(seconds, 0.0, std::max(0.0, m_length - ViewSeconds()));
  if (start == m_viewStart) return;
  m_viewStart = start;
  m_shown.clear();
  update();
}

void WaveformView::KeepInView(double seconds) {
  if (m_zoom <= 1) return;
  const double margin = ViewSeconds() * kViewMargin;
  if (seconds < m_viewStart + margin) {
    ScrollTo(seconds - margin);
  } else if (seconds > m_viewStart + ViewSeconds() - margin) {
    ScrollTo(seconds - ViewSeconds() + margin);
  }
}

std::optional<std::size_t> WaveformView::MarkerAt(int x) const {
  std::optional<std::size_t> best;
  int bestDistance = kMarkerPixels + 1;
  for (std::size_t i = 0; i < m_markers.size(); ++i) {
    const int distance = std::abs(XOf(m_markers[i].Seconds) - x);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = i;
    }
  }
  return best;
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
  return std::clamp(m_viewStart + double(x) / width() * ViewSeconds(), 0.0, m_length);
}

int WaveformView::XOf(double seconds) const {
  if (m_length <= 0) return 0;
  return int(std::lround((seconds - m_viewStart) / ViewSeconds() * width()));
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
  auto columnOf = [&](double seconds) {
    return m_length > 0 ? int(std::lround((seconds - m_viewStart) / ViewSeconds() * columns)) : 0;
  };
  auto band = [&](int from, int to, const QColor& colour) {  // device columns [from, to)
    if (to > from) painter.fillRect(QRectF(at(from), r.top(), at(to - from), r.height()), colour);
  };
  if (!m_columns.empty()) {
    if (m_shown.size() != std::size_t(columns)) {
      // The overview's columns under the part shown, spread over the width.
      const double perSecond = double(m_columns.size()) / m_length;
      const auto first = std::min(m_columns.size() - 1, std::size_t(std::max(0.0, std::floor(m_viewStart * perSecond))));
      const auto last = std::clamp(std::size_t(std::ceil((m_viewStart + ViewSeconds()) * perSecond)), first + 1,
                                   m_columns.size());
      m_shown = core::ResamplePeaks(std::span(m_columns).subspan(first, last - first), std::size_t(columns));
    }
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
    band(0, std::min(playX, columns), colours.Played);
    // The named loops: a bar along the bottom edge each, so that they never hide the wave.
    const double barHeight = std::max(3.0, 3 * dpr);
    for (std::size_t i = 0; i < m_namedLoops.size(); ++i) {
      const int a = std::max(0, columnOf(m_namedLoops[i].A));
      const int b = std::min(columns, columnOf(m_namedLoops[i].B));
      if (b <= a) continue;
      const double y = rows - barHeight * double(1 + i % 3) - dpr;
      painter.fillRect(QRectF(at(a), r.top() + at(y), at(b - a), at(barHeight - dpr)),
                       WithAlpha(colours.Marks, kNamedLoopAlpha));
    }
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
    // The markers: solid lines with their names at the bottom; the selected one bolder.
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
      const int column = columnOf(m_markers[i].Seconds);
      if (column < 0 || column > columns) continue;
      const double x = at(column);
      const bool selected = m_selectedMarker == i;
      painter.fillRect(QRectF(x - (selected ? 1 : 0), r.top(), selected ? 3 : 1, r.height()), colours.Marks);
      const QString name = m_markers[i].Name.isEmpty() ? QString::number(i + 1) : m_markers[i].Name;
      // Up to the next marker, so that neighbouring names do not run into each other.
      int room = 120;
      if (i + 1 < m_markers.size()) room = std::min(room, int(at(columnOf(m_markers[i + 1].Seconds)) - x) - 5);
      const QString shown = fontMetrics().elidedText(name, Qt::ElideRight, std::max(room, 0));
      // Above the named loops' bars, so that neither hides the other.
      const double bars = at(barHeight) * double(std::min<std::size_t>(3, m_namedLoops.size()));
      const QRectF box(x + 2, r.bottom() - labelHeight - 1 - bars, fontMetrics().horizontalAdvance(shown) + 2, labelHeight);
      painter.fillRect(box, colours.LabelBack);
      QFont font = painter.font();
      font.setBold(selected);
      painter.setFont(font);
      painter.setPen(colours.Marks);
      painter.drawText(box, Qt::AlignCenter, shown);
    }
    painter.setFont(font());
    mark(m_a, QStringLiteral("A"));
    mark(m_b, QStringLiteral("B"));
    if (playX >= 0 && playX <= columns) painter.fillRect(QRectF(at(playX) - 1, r.top(), 2, r.height()), colours.Marks);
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

void WaveformView::mouseDoubleClickEvent(QMouseEvent* event) {
  const std::optional<std::size_t> marker = MarkerAt(int(event->position().x()));
  if (event->button() != Qt::LeftButton || !marker) return QWidget::mouseDoubleClickEvent(event);
  m_pressX.reset();
  SelectMarker(marker);
  Q_EMIT MarkerRenameRequested(*marker);
}

void WaveformView::wheelEvent(QWheelEvent* event) {
  const QPoint steps = event->angleDelta();
  const double notches = (steps.y() != 0 ? steps.y() : steps.x()) / 120.0;
  if (m_length <= 0 || notches == 0) return QWidget::wheelEvent(event);
  if (event->modifiers() & Qt::ControlModifier) {
    ZoomAround(int(event->position().x()), m_zoom * std::pow(kZoomStep, notches));
  } else {
    ScrollTo(m_viewStart - notches * ViewSeconds() * kScrollPart);
  }
  event->accept();
}

void WaveformView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete && m_selectedMarker) {
    Q_EMIT MarkerRemoveRequested(*m_selectedMarker);
    return;
  }
  if (event->key() == Qt::Key_F2 && m_selectedMarker) {
    Q_EMIT MarkerRenameRequested(*m_selectedMarker);
    return;
  }
  // Zoom from the keyboard as well, around the middle.
  if (event->modifiers() & Qt::ControlModifier && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
    ZoomAround(width() / 2, m_zoom * kZoomStep);
    return;
  }
  if (event->modifiers() & Qt::ControlModifier && event->key() == Qt::Key_Minus) {
    ZoomAround(width() / 2, m_zoom / kZoomStep);
    return;
  }
  QWidget::keyPressEvent(event);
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
  } else if (const std::optional<std::size_t> marker = MarkerAt(press)) {
    SelectMarker(marker);
    Q_EMIT SeekRequested(m_markers[*marker].Seconds);
  } else {
    SelectMarker(std::nullopt);
    Q_EMIT SeekRequested(SecondsAt(press));
  }
}

}  // namespace vt::ui
