#pragma once
// Where a window goes so that it leaves another one in view: the Replace question beside the
// progress window that it would otherwise cover. Pure geometry in screen pixels. Any thread.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace vt::ui {

// The top-left corner for a window of frame size `size` that does not overlap `keep` (a frame
// geometry) and lies on `screen` (the available geometry): below keep, else above, else right
// of it, else left of it, each centred on keep and pulled inside the screen. When none fits,
// the place below keep pulled inside the screen (the least covered where the screen is small).
[[nodiscard]] QPoint PlaceApart(const QRect& keep, const QSize& size, const QRect& screen);

}  // namespace vt::ui
