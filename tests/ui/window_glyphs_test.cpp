// The program's own glyphs in the window's light and dark palettes: Play, Pause, Stop and Convert
// are drawn in the palette's button text colour (readable on the button in either), and Convert
// shows no red "record" dot.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPushButton>

#include "tests/ui/panel_fixture.h"
#include "ui/main_actions.h"
#include "ui/palette_colours.h"

namespace vt::ui::testing {
namespace {

using namespace Qt::StringLiterals;

struct Theme {
  const char* Name;
  const char* Button;
  const char* ButtonText;
};
// A light desktop, the dark one GTK's Adwaita gives, and a black high-contrast one.
constexpr Theme kThemes[] = {
    {"light", "#efefef", "#000000"}, {"dark", "#353535", "#eeeeec"}, {"black", "#000000", "#ffffff"}};

// The application's palette for the test's while, as the desktop's theme sets it.
class ThemePalette {
 public:
  explicit ThemePalette(const Theme& theme) : m_saved(QApplication::palette()) {
    QPalette palette = m_saved;
    palette.setColor(QPalette::Button, QColor(QString::fromLatin1(theme.Button)));
    palette.setColor(QPalette::ButtonText, QColor(QString::fromLatin1(theme.ButtonText)));
    QApplication::setPalette(palette);
  }
  ~ThemePalette() { QApplication::setPalette(m_saved); }
  ThemePalette(const ThemePalette&) = delete;
  ThemePalette& operator=(const ThemePalette&) = delete;

 private:
  QPalette m_saved;
};

struct Ink {
  QColor Mean;     // of the pixels that are mostly opaque
  int Pixels = 0;  // how many
  int Red = 0;     // of those, the clearly red ones
};

Ink InkOf(const QIcon& icon) {
  const QImage image = icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
  Ink ink;
  double r = 0, g = 0, b = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (c.alpha() < 160) continue;
      ++ink.Pixels;
      r += c.red(), g += c.green(), b += c.blue();
      if (c.red() > 150 && c.green() < 110 && c.blue() < 110) ++ink.Red;
    }
  }
  if (ink.Pixels > 0) ink.Mean = QColor(int(r / ink.Pixels), int(g / ink.Pixels), int(b / ink.Pixels));
  return ink;
}

// Play, Pause and Stop on the preview panel, Convert on the tool bar.
class WindowGlyphsTest : public PanelFixture {
 protected:
  void SetUp() override { MakePanel(); }
};

TEST_F(WindowGlyphsTest, ReadOnTheButtonInEveryPaletteAndConvertHasNoRecordDot) {
  SelectOnly(AddTone(u"a.wav"_s, 4.0));
  auto* play = Child<QPushButton>("btPlayPause");
  const QIcon playIcon = play->icon();
  play->click();
  ASSERT_EQ(Preview().PlayButtonState(), PreviewPanel::ButtonState::Playing);
  const QIcon pauseIcon = play->icon();
  QWidget window;
  const MainActions actions(&window);
  const std::pair<const char*, QIcon> icons[] = {{"Play", playIcon},
                                                 {"Pause", pauseIcon},
                                                 {"Stop", Child<QPushButton>("btStop")->icon()},
                                                 {"Convert", actions.actConvert->icon()}};
  for (const auto& [name, icon] : icons) {
    for (const Theme& theme : kThemes) {
      SCOPED_TRACE(std::string(name) + " " + theme.Name);
      const ThemePalette palette(theme);
      const Ink ink = InkOf(icon);
      ASSERT_GT(ink.Pixels, 20) << "nothing drawn";
      // What a symbol needs to be told apart from its background.
      EXPECT_GE(Contrast(ink.Mean, QColor(QString::fromLatin1(theme.Button))), 3.0) << ink.Mean.name().toStdString();
      EXPECT_EQ(ink.Red, 0);
    }
  }
  Child<QPushButton>("btStop")->click();
}

}  // namespace
}  // namespace vt::ui::testing
