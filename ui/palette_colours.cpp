/*
 * Works out colours from a palette and tints one-colour icons with them. GlyphIcon wraps an SVG in
 * an engine that reads the application's palette anew when it draws, so no colour is kept in the
 * icon. Distinct builds on Blend and Contrast, and Contrast on Luminance: it tries blends until
 * one stands out enough from the backgrounds. Alpha counts in Over alone, as the share of the
 * upper colour.
 */
#include "ui/palette_colours.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace vt::ui {

namespace {

double Luminance(const QColor& c) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// Paints the glyph's shape (its alpha) in the palette's colour for the icon's mode.
class GlyphIconEngine : public QIconEngine {
 public:
  explicit GlyphIconEngine(const QString& svgFile) : m_shape(QStringLiteral(":/icons/") + svgFile) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap tinted = Tinted(QSize(qRound(rect.width() * ratio), qRound(rect.height() * ratio)), mode, state);
    tinted.setDevicePixelRatio(ratio);
    painter->drawPixmap(rect, tinted);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override { return Tinted(size, mode, state); }
  QIconEngine* clone() const override { return new GlyphIconEngine(*this); }

 private:
  QPixmap Tinted(const QSize& size, QIcon::Mode mode, QIcon::State state) const {
    // Asked for in Normal mode whatever mode is wanted: the tint below gives the disabled or
    // selected look, and the shape should not be altered for it beforehand.
    QPixmap out = m_shape.pixmap(size, QIcon::Normal, state);
    if (out.isNull()) return out;
    out.setDevicePixelRatio(1.0);
    const QPalette palette = QGuiApplication::palette();
    const QColor colour = mode == QIcon::Disabled ? palette.color(QPalette::Disabled, QPalette::ButtonText)
                          : mode == QIcon::Selected ? palette.color(QPalette::HighlightedText)
                                                    : palette.color(QPalette::ButtonText);
    QPainter painter(&out);
    // SourceIn keeps the alpha of the pixels already there and replaces their colour, so the
    // glyph's outline and soft edges stay.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), colour);
    return out;
  }

  QIcon m_shape;
};

}  // namespace

StripColours HeaderStripColours(const QPalette& palette) {
  return {palette.color(QPalette::Button), palette.color(QPalette::ButtonText)};
}

QIcon GlyphIcon(const QString& svgFile) { return QIcon(new GlyphIconEngine(svgFile)); }

QColor Blend(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t), float(a.greenF() * (1 - t) + b.greenF() * t),
                          float(a.blueF() * (1 - t) + b.blueF() * t));
}

QColor Over(const QColor& under, const QColor& over) { return Blend(under, over, over.alphaF()); }

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  // The 0.05 keeps the divisor above zero for black: white on black gives 1.05 / 0.05 = 21, equal
  // colours give 1.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor Distinct(const QColor& c, std::initializer_list<QColor> backgrounds, const QColor& toward, double minimum) {
  for (int step = 0; step <= 10; ++step) {
    // Goes in tenths of the way: step 0 is c itself, step 3 is 30 % of the way, step 10 is toward.
    const QColor candidate = Blend(c, toward, step / 10.0);
    if (std::all_of(backgrounds.begin(), backgrounds.end(),
                    [&](const QColor& bg) { return Contrast(candidate, bg) >= minimum; })) {
      return candidate;
    }
  }
  return toward;
}

}  // namespace vt::ui
