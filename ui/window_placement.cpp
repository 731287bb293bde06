/*
 * Tries four spots around a rectangle in order and takes the first that still clears it after
 * being pulled onto the screen.
 */
#include "ui/window_placement.h"

#include <algorithm>
#include <array>

namespace vt::ui {
namespace {

constexpr int kGap = 8;  // px between the two frames

QPoint Inside(QPoint at, const QSize& size, const QRect& screen) {
  // The inner max keeps the upper bound from dropping below the lower, which std::clamp requires;
  // an oversized window starts at the left edge.
  at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())));
  at.setY(std::clamp(at.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height())));
  return at;
}

}  // namespace

QPoint PlaceApart(const QRect& keep, const QSize& size, const QRect& screen) {
  const int centredX = keep.center().x() - size.width() / 2;
  const int centredY = keep.center().y() - size.height() / 2;
  const std::array<QPoint, 4> candidates{
      QPoint(centredX, keep.bottom() + 1 + kGap),           // below
      QPoint(centredX, keep.top() - kGap - size.height()),  // above
      QPoint(keep.right() + 1 + kGap, centredY),            // right
      QPoint(keep.left() - kGap - size.width(), centredY),  // left
  };
  for (const QPoint& candidate : candidates) {
    const QPoint at = Inside(candidate, size, screen);
    // Tested after the pull: with keep.bottom() 1000, height 200 and a 1080 px screen from 0, y
    // 1009 becomes 880 and may overlap.
    if (!QRect(at, size).intersects(keep)) return at;
  }
  return Inside(candidates[0], size, screen);
}

}  // namespace vt::ui
