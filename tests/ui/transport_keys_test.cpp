// The transport keys in the main window: Space, Left/Right and Home drive the preview while the
// list or the speed tab has the focus, and never while a text field does. So do the speed keys:
// - and = (+) change the tempo, Ctrl+Up/Down the pitch, Backspace goes back to the file's own;
// the sliders follow and each change is stored as a slider move is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <ostream>
#include <utility>
#include <vector>

#include "audio/probe_audio_file.h"
#include "core/file_list.h"
#include "core/preferences.h"
#include "tests/conversion/conversion_fixtures.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/test_label.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/practice_panel.h"
#include "ui/preview_panel.h"
#include "ui/qt_front_end.h"
#include "ui/speed_panel.h"
#include "ui/transport_keys.h"

namespace {

using namespace Qt::StringLiterals;
using Button = vt::ui::PreviewPanel::ButtonState;

class TransportKeysWindowTest : public testing::Test {
 protected:
  TransportKeysWindowTest() : m_list(vt::audio::ProbeAudioFile, m_messages) {
    // Real playback, into a device that takes the sound at its own pace and plays nothing.
    qputenv("SDL_AUDIODRIVER", "dummy");
    m_prefs.IniPath = m_dir.filePath(u"Velotool.ini"_s);
    m_window = std::make_unique<vt::ui::TfmMain>(m_list, m_prefs, m_frontEnd, true);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    const QString path = m_dir.filePath(u"Song.wav"_s);
    EXPECT_TRUE(vt::conversion::testing::MakeSineWav(path, 30.0, 2, 440));
    EXPECT_EQ(m_list.AddItemsToFileList({path}).AddedCount, 1);
    m_window->State().SelectOnly(0);
  }
  ~TransportKeysWindowTest() override { m_window.reset(); }

  template <typename W>
  W* Child(const char* name) const {
    auto* widget = m_window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  vt::ui::PreviewPanel& Preview() const { return m_window->SpeedSettings()->Preview(); }
  void Press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    target->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == target; }, 2000));
    QTest::keyClick(target, key, mods);
  }
  // Seeks show within the short timeout; playing on alone would not get there that fast.
  bool WaitForPosition(double lo, double hi, int timeoutMs = 2000) {
    return QTest::qWaitFor([&] { return Preview().PositionSeconds() >= lo && Preview().PositionSeconds() < hi; },
                           timeoutMs);
  }

  QTemporaryDir m_dir;
  vt::test::ScriptedFrontEnd m_messages;
  vt::core::FileList m_list;
  vt::core::Preferences m_prefs;
  vt::ui::QtFrontEnd m_frontEnd;
  std::unique_ptr<vt::ui::TfmMain> m_window;
};

TEST_F(TransportKeysWindowTest, TheListAndTheSpeedTabDriveThePreview) {
  QWidget* list = Child<QWidget>("vstFileList");
  Press(list, Qt::Key_Space);
  ASSERT_EQ(Preview().PlayButtonState(), Button::Playing);
  ASSERT_TRUE(WaitForPosition(0.2, 5, 10000));
  Press(list, Qt::Key_Right);
  EXPECT_TRUE(WaitForPosition(5, 9)) << Preview().PositionSeconds();
  Press(list, Qt::Key_Right);
  EXPECT_TRUE(WaitForPosition(10, 14)) << Preview().PositionSeconds();
  Press(list, Qt::Key_Left);
  EXPECT_TRUE(WaitForPosition(5, 9)) << Preview().PositionSeconds();
  // On the speed tab, with a button focused.
  Child<QTabWidget>("pcRight")->setCurrentWidget(Child<QWidget>("tsSpeedSettings"));
  QWidget* stop = Child<QPushButton>("btStop");
  Press(stop, Qt::Key_Home);
  EXPECT_TRUE(WaitForPosition(0, 3)) << Preview().PositionSeconds();
  Press(list, Qt::Key_Space);
  EXPECT_EQ(Preview().PlayButtonState(), Button::Paused);
  Press(list, Qt::Key_Space);
  EXPECT_EQ(Preview().PlayButtonState(), Button::Playing);
  // A focused button keeps Space for itself: Stop is pressed.
  Press(stop, Qt::Key_Space);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Preview().PlayButtonState() == Button::Stopped; }, 5000));
}

TEST_F(TransportKeysWindowTest, WhileStoppedTheArrowsAndHomeMoveWherePlayStarts) {
  QWidget* list = Child<QWidget>("vstFileList");
  auto* position = Child<QSlider>("trbTrackPos");
  auto* label = Child<QLabel>("laPreviewing");
  auto* practice = Child<vt::ui::PracticePanel>("pnPractice");
  // The practice tools take up the selected file as the window does, after its own slots.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !practice->OverviewFile().isEmpty(); }, 2000));
  // Each key, and where the start stands afterwards (seconds of the 30 s file).
  struct Step {
    Qt::Key Key;
    double Start;
  };
  const Step steps[] = {{Qt::Key_Right, 5}, {Qt::Key_Right, 10}, {Qt::Key_Left, 5}, {Qt::Key_Home, 0},
                        {Qt::Key_Left, 0},  {Qt::Key_Right, 5},  {Qt::Key_Right, 10}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Start);
    Press(list, step.Key);
    EXPECT_EQ(Preview().PlayButtonState(), Button::Stopped);
    EXPECT_DOUBLE_EQ(Preview().StartSeconds(), step.Start);
    EXPECT_EQ(position->value(), int(step.Start));
  }
  EXPECT_TRUE(label->text().startsWith(u"Previewing: 0:10/"_s)) << label->text().toStdString();
  // [ sets A where Play will start.
  Press(list, Qt::Key_BracketLeft);
  const QString loop = practice->findChild<QLabel*>(u"laLoop"_s)->text();
  EXPECT_TRUE(loop.startsWith(u"A 0:10.0"_s)) << loop.toStdString();
  Press(list, Qt::Key_Space);
  ASSERT_EQ(Preview().PlayButtonState(), Button::Playing);
  // From the start chosen at once, never from the file's beginning (which would take 10 s).
  EXPECT_GE(Preview().PositionSeconds(), 10.0);
  ASSERT_TRUE(WaitForPosition(10.2, 12, 3000)) << Preview().PositionSeconds();
  // A stop forgets it: the next Play is from the beginning again.
  Child<QPushButton>("btStop")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Preview().PlayButtonState() == Button::Stopped; }, 5000));
  EXPECT_EQ(Preview().StartSeconds(), 0);
  EXPECT_EQ(position->value(), 0);
}

TEST_F(TransportKeysWindowTest, SpaceInTheTitleFieldTypesABlankAndDoesNotPause) {
  Press(Child<QWidget>("vstFileList"), Qt::Key_Space);
  ASSERT_EQ(Preview().PlayButtonState(), Button::Playing);
  Child<QTabWidget>("pcRight")->setCurrentWidget(Child<QWidget>("tsTags"));
  auto* title = Child<QLineEdit>("edTitle");
  title->setText(u"Intro"_s);
  title->end(false);
  Press(title, Qt::Key_Space);
  QTest::keyClicks(title, u"x"_s);
  EXPECT_EQ(title->text(), u"Intro x"_s);
  EXPECT_EQ(Preview().PlayButtonState(), Button::Playing);
  Press(title, Qt::Key_Home);  // the field's own Home: to the start of the text
  EXPECT_EQ(title->cursorPosition(), 0);
  EXPECT_TRUE(WaitForPosition(1, 30, 10000));  // no seek to the start happened
}

TEST_F(TransportKeysWindowTest, ASliderKeepsItsArrowsAndHome) {
  Press(Child<QWidget>("vstFileList"), Qt::Key_Space);
  ASSERT_EQ(Preview().PlayButtonState(), Button::Playing);
  Child<QTabWidget>("pcRight")->setCurrentWidget(Child<QWidget>("tsSpeedSettings"));
  auto* volume = Child<QSlider>("trbVolume");
  Press(volume, Qt::Key_Left);
  EXPECT_EQ(volume->value(), 99);
  Press(volume, Qt::Key_Space);  // Space is still the transport's
  EXPECT_EQ(Preview().PlayButtonState(), Button::Paused);
}

TEST_F(TransportKeysWindowTest, BracketsSetTheLoopLTogglesItShiftLClearsIt) {
  QWidget* list = Child<QWidget>("vstFileList");
  auto* loop = Child<QPushButton>("btLoop");
  auto* practice = Child<QWidget>("pnPractice");
  auto* label = practice->findChild<QLabel*>(u"laLoop"_s);
  ASSERT_NE(label, nullptr);
  Press(list, Qt::Key_Space);
  ASSERT_TRUE(WaitForPosition(0.3, 5, 10000));
  Press(list, Qt::Key_BracketLeft);
  ASSERT_TRUE(WaitForPosition(1.5, 6, 10000));
  Press(list, Qt::Key_BracketRight);
  EXPECT_TRUE(loop->isChecked());
  Press(list, Qt::Key_L);
  EXPECT_FALSE(loop->isChecked());
  Press(list, Qt::Key_L);
  EXPECT_TRUE(loop->isChecked());
  // Home goes to A while the loop is on.
  Press(list, Qt::Key_Home);
  EXPECT_TRUE(WaitForPosition(0, 1.5));
  Press(list, Qt::Key_L, Qt::ShiftModifier);
  EXPECT_FALSE(loop->isChecked());
  EXPECT_FALSE(loop->isEnabled());
  EXPECT_EQ(label->text(), u"A -  B -"_s);
}


using KeyPress = std::pair<Qt::Key, Qt::KeyboardModifiers>;

struct SpeedKeyCase {
  const char* label;
  const char* tab;    // the tab shown
  const char* focus;  // the widget with the focus
  std::vector<KeyPress> presses;
  vt::core::SpeedValues stored;  // of the selected file, which starts at a rate of +10 %
  int tempoPosition;
  int pitchPosition;
  const char16_t* tempoCaption;
};

void PrintTo(const SpeedKeyCase& c, std::ostream* os) { *os << c.label; }
class SpeedKeysWindowTest : public TransportKeysWindowTest, public testing::WithParamInterface<SpeedKeyCase> {};

TEST_P(SpeedKeysWindowTest, KeysChangeTheSelectedFile) {
  const SpeedKeyCase& c = GetParam();
  const QString second = m_dir.filePath(u"Two.wav"_s);
  ASSERT_TRUE(vt::conversion::testing::MakeSineWav(second, 1.0, 2, 440));
  m_list.AddItemsToFileList({second});
  m_list.SetSpeeds(0, 0, 0, 10);
  Child<QTabWidget>("pcRight")->setCurrentWidget(Child<QWidget>(c.tab));
  auto* focus = Child<QWidget>(c.focus);
  for (const auto& [key, mods] : c.presses) Press(focus, key, mods);
  EXPECT_EQ(m_list.Item(0).Speeds(), c.stored);
  EXPECT_EQ(m_list.Item(1).Speeds(), vt::core::SpeedValues{});
  EXPECT_EQ(Child<QSlider>("trbTempoScaling")->value(), c.tempoPosition);
  EXPECT_EQ(Child<QSlider>("trbPitchShifting")->value(), c.pitchPosition);
  EXPECT_EQ(Child<QLabel>("laTempoScaling")->text(), QString::fromUtf16(c.tempoCaption));
  // Each change went through the program's own moves: the user's next move still counts.
  EXPECT_FALSE(m_window->State().ValueInitOnly);
  Child<QSlider>("trbPlaybackRate")->setValue(49);
  EXPECT_DOUBLE_EQ(m_list.Item(0).PlaybackRate, -1.4);
}

constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedKeysWindowTest,
    testing::Values(
        SpeedKeyCase{"equal_three_times_in_the_list", "tsSpeedSettings", "vstFileList",
                     {{Qt::Key_Equal, kNone}, {Qt::Key_Equal, kNone}, {Qt::Key_Equal, kNone}},
                     {15, 0, 10}, 58, 20, u"Tempo Scaling: +15%"},
        SpeedKeyCase{"minus_then_shift_minus", "tsSpeedSettings", "vstFileList",
                     {{Qt::Key_Minus, kNone}, {Qt::Key_Underscore, kShift}},
                     {-6, 0, 10}, 44, 20, u"Tempo Scaling: -6%"},
        SpeedKeyCase{"plus_then_shift_plus_on_the_tempo_slider", "tsSpeedSettings", "trbTempoScaling",
                     {{Qt::Key_Plus, kNone}, {Qt::Key_Plus, kShift}},
                     {6, 0, 10}, 53, 20, u"Tempo Scaling: +6%"},
        // The slider's own Up would move it a further step.
        SpeedKeyCase{"ctrl_up_on_the_pitch_slider", "tsSpeedSettings", "trbPitchShifting",
                     {{Qt::Key_Up, kCtrl}, {Qt::Key_Up, kCtrl}, {Qt::Key_Down, kCtrlShift}},
                     {0, 1.5, 10}, 50, 23, u"Tempo Scaling: original"},
        SpeedKeyCase{"ctrl_down_on_the_play_button", "tsSpeedSettings", "btPlayPause",
                     {{Qt::Key_Down, kCtrl}}, {0, -1, 10}, 50, 18, u"Tempo Scaling: original"},
        SpeedKeyCase{"backspace_back_to_the_file_s_own", "tsSpeedSettings", "vstFileList",
                     {{Qt::Key_Equal, kNone}, {Qt::Key_Up, kCtrl}, {Qt::Key_Backspace, kNone}},
                     {0, 0, 0}, 50, 20, u"Tempo Scaling: original"},
        SpeedKeyCase{"the_title_field_types_them", "tsTags", "edTitle",
                     {{Qt::Key_Equal, kNone}, {Qt::Key_Minus, kNone}, {Qt::Key_Backspace, kNone}},
                     {0, 0, 10}, 50, 20, u"Tempo Scaling: original"}),
    vt::test::LabelOf{});

}  // namespace
