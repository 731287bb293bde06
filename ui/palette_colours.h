#pragma once
// Colours derived from the desktop's palette for what the window draws or tints itself, so
// that it reads in light and dark themes alike. Pure functions; GUI thread or any.

#include <QColor>
#include <QIcon>
#include <QPalette>

#include <initializer_list>

namespace vt::ui {

// a moved towards b by t (0..1), opaque.
[[nodiscard]] QColor Blend(const QColor& a, const QColor& b, double t);
// The list header's own colours, for a strip that belongs with it (the "File List" title):
// what the style paints a header section with in this palette.
struct StripColours {
  QColor Background;
  QColor Text;
};
[[nodiscard]] StripColours HeaderStripColours(const QPalette& palette);

// One of the program's own one-colour glyphs (an SVG under :/icons/), drawn in the button text
// colour of the application's palette at the moment it is painted, the disabled one when
// disabled: it reads in light and dark themes alike and follows a change of theme. GUI thread.
[[nodiscard]] QIcon GlyphIcon(const QString& svgFile);

// A translucent colour laid over an opaque one.
[[nodiscard]] QColor Over(const QColor& under, const QColor& over);
// The contrast ratio of two colours (1..21), from their relative luminance.
[[nodiscard]] double Contrast(const QColor& a, const QColor& b);
// c, moved towards `toward` only as far as it must go to reach minimum contrast against every
// one of the backgrounds; `toward` itself when no step does.
[[nodiscard]] QColor Distinct(const QColor& c, std::initializer_list<QColor> backgrounds, const QColor& toward,
                              double minimum);

}  // namespace vt::ui
