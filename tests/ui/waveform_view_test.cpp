// The waveform overview as drawn: in light, dark and awkward palettes every part one must see
// (the wave, the played part, the loop, the marks, the play head, the edge) stands out from
// what lies under it, and at 200 % the wave has a column per device pixel.
#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

#include "ui/waveform_view.h"

namespace {

using vt::core::PeakRange;
using vt::ui::WaveformView;

double Luminance(QRgb c) {
  auto linear = [](int v8) {
    const double v = v8 / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

double Contrast(QRgb a, QRgb b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette Palette(const char* window, const char* text, const char* base, const char* highlight, const char* mid) {
  QPalette p;
  for (auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Window, QColor(window));
    p.setColor(group, QPalette::WindowText, QColor(text));
    p.setColor(group, QPalette::Base, QColor(base));
    p.setColor(group, QPalette::Text, QColor(text));
    p.setColor(group, QPalette::Highlight, QColor(highlight));
    p.setColor(group, QPalette::Mid, QColor(mid));
  }
  return p;
}

struct PaletteCase {
  const char* Name;
  QPalette Colours;
};

std::vector<PaletteCase> Palettes() {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  return {
      {"FusionLight", fusion->standardPalette()},
      // What Qt's GTK platform theme hands out for Adwaita's dark variant: Mid is Base's twin.
      {"GtkDark", Palette("#323232", "#f0f0f0", "#242424", "#308cc6", "#262626")},
      // Highlights that hardly differ from Base.
      {"DarkWithDimHighlight", Palette("#2b2b2b", "#e0e0e0", "#1e1e1e", "#253a50", "#1f1f1f")},
      {"LightWithPaleHighlight", Palette("#f4f4f4", "#202020", "#ffffff", "#d6e8ff", "#c0c0c0")},
      {"HighContrastBlack", Palette("#000000", "#ffffff", "#000000", "#00ffff", "#808080")},
  };
}

void PrintTo(const PaletteCase& c, std::ostream* os) { *os << c.Name; }

class WaveformPalettes : public testing::TestWithParam<PaletteCase> {};

// A 10 s file whose wave fills the middle half of the height, the loop on from 4 s to 6 s,
// the play head at 5 s; drawn at 400 x 80.
TEST_P(WaveformPalettes, EveryPartStandsOutFromWhatLiesUnderIt) {
  WaveformView view;
  view.setPalette(GetParam().Colours);
  view.resize(400, 80);
  view.SetColumns(std::vector<PeakRange>(400, PeakRange{-0.5f, 0.5f}), 10.0);
  view.SetLoop(4.0, 6.0, true);
  view.SetPlayHead(5.0);
  QImage image(view.size(), QImage::Format_RGB32);
  view.render(&image);
  const int mid = 40;
  const int below = 70;  // under the wave, clear of the mark labels at the top
  auto px = [&](int x, int y) { return image.pixel(x, y); };
  const QRgb base = px(320, below);
  const QRgb window = GetParam().Colours.color(QPalette::Window).rgb();

  // Outside the loop and not played yet.
  EXPECT_GE(Contrast(px(320, mid), base), 3.0) << "wave against the base";
  // Played, before the loop.
  EXPECT_GE(Contrast(px(80, mid), px(80, below)), 3.0) << "played wave against the played shade";
  EXPECT_GT(Contrast(px(80, below), base), 1.1) << "played part against the rest";
  EXPECT_NE(px(80, mid), px(320, mid)) << "played and unplayed wave look alike";
  // In the loop, played (4.5 s) and not yet (5.5 s).
  EXPECT_GE(Contrast(px(180, mid), px(180, below)), 3.0) << "played wave inside the loop";
  EXPECT_GE(Contrast(px(220, mid), px(220, below)), 3.0) << "wave inside the loop";
  EXPECT_GT(Contrast(px(220, below), base), 1.2) << "loop against the base";
  // The marks and the play head, each searched for a few pixels around where it belongs.
  auto strongest = [&](int x0, QRgb against) {
    double best = 1;
    for (int x = x0 - 3; x <= x0 + 3; ++x) {
      for (int y = 62; y < 78; ++y) best = std::max(best, Contrast(px(x, y), against));
    }
    return best;
  };
  EXPECT_GE(strongest(160, base), 3.0) << "mark A";
  EXPECT_GE(strongest(240, base), 3.0) << "mark B";
  EXPECT_GE(strongest(200, px(220, below)), 3.0) << "play head against the loop";
  // The edge against the inside and the window around it.
  for (QRgb edge : {px(0, mid), px(399, mid), px(300, 0), px(300, 79)}) {
    EXPECT_GE(Contrast(edge, base), 1.8) << "edge against the base";
    EXPECT_GE(Contrast(edge, window), 1.8) << "edge against the window";
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, WaveformPalettes, testing::ValuesIn(Palettes()),
                         [](const testing::TestParamInfo<PaletteCase>& c) { return std::string(c.param.Name); });

TEST(WaveformView, AtTwiceTheDevicePixelsTheWaveHasAColumnPerDevicePixel) {
  WaveformView view;
  view.resize(400, 60);
  // Tall and short columns by turns, as many as the 200 % device has pixels across.
  std::vector<PeakRange> columns(800);
  for (std::size_t i = 0; i < columns.size(); ++i) columns[i] = i % 2 ? PeakRange{-0.1f, 0.1f} : PeakRange{-0.9f, 0.9f};
  view.SetColumns(columns, 10.0);
  QImage image(800, 120, QImage::Format_RGB32);
  image.setDevicePixelRatio(2);
  view.render(&image);
  // A row only the tall columns reach: wave and base by turns, device pixel by device pixel.
  const int y = 30;
  int turns = 0;
  for (int x = 100; x < 700; ++x) turns += image.pixel(x, y) != image.pixel(x + 1, y);
  EXPECT_GE(turns, 590) << "the wave is coarser than the device's pixels";
}

}  // namespace
