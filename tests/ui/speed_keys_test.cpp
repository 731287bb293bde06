// The speed keys in the main window: - and = (+) change the tempo, Ctrl+Up/Down the pitch,
// Backspace goes back to the file's own, from the list and the speed tab, never in a text field;
// the sliders follow and each change is stored as a slider move is.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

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
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;
using Press = std::pair<Qt::Key, Qt::KeyboardModifiers>;

// One row of the table below, filled by position, so the order of the fields matters. The speeds
// are written as tempo, pitch and rate: {15, 0, 10} is +15 % tempo with the rate of +10 % kept.
struct SpeedKeyCase {
  const char* label;
  const char* tab;    // the tab shown
  const char* focus;  // the widget with the focus
  std::vector<Press> presses;
  vt::core::SpeedValues stored;  // of the selected file, which starts at a rate of +10 %
  // The centre is 50, with 2 % a step above it and 1 % below: -6 % is 44, and +15 % is 57.5, shown
  // at 58.
  int tempoPosition;
  // The centre is 20 and a step is half a semitone, so +1.5 gives 23 and -1 gives 18.
  int pitchPosition;
  const char16_t* tempoCaption;
};

class SpeedKeysWindowTest : public testing::TestWithParam<SpeedKeyCase> {
 protected:
  // Builds the whole main window over two real WAV files. SDL's dummy driver keeps the test
  // independent of a sound device, and the settings path lies in the temporary folder.
  SpeedKeysWindowTest() : m_list(vt::audio::ProbeAudioFile, m_messages) {
    qputenv("SDL_AUDIODRIVER", "dummy");
    m_prefs.IniPath = m_dir.filePath(u"Velotool.ini"_s);
    m_window = std::make_unique<vt::ui::TfmMain>(m_list, m_prefs, m_frontEnd, true);
    m_window->show();
    // A widget gets the keyboard focus only in the active window, and the test waits for that
    // focus later.
    QApplication::setActiveWindow(m_window.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    for (const auto& name : {u"One.wav"_s, u"Two.wav"_s}) {
      EXPECT_TRUE(vt::conversion::testing::MakeSineWav(m_dir.filePath(name), 1.0, 2, 440));
      m_list.AddItemsToFileList({m_dir.filePath(name)});
    }
    EXPECT_EQ(m_list.Count(), 2);
    // The rate is set before the file is selected, so a key that wrote more than its own value
    // would show as a lost +10 %.
    m_list.SetSpeeds(0, 0, 0, 10);
    m_window->State().SelectOnly(0);
  }
  // Drops the window while the list, the preferences and the front end it was built with still
  // exist.
  ~SpeedKeysWindowTest() override { m_window.reset(); }

  template <typename W>
  W* Child(const char* name) const {
    auto* widget = m_window->findChild<W*>(QString::fromLatin1(name));
    // ASSERT cannot be used in a function that returns a value, so a wrong name is reported here
    // and null is returned.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QTemporaryDir m_dir;
  vt::test::ScriptedFrontEnd m_messages;
  vt::core::FileList m_list;
  vt::core::Preferences m_prefs;
  vt::ui::QtFrontEnd m_frontEnd;
  std::unique_ptr<vt::ui::TfmMain> m_window;
};

TEST_P(SpeedKeysWindowTest, KeysChangeTheSelectedFile) {
  const SpeedKeyCase& c = GetParam();
  // The tab comes first, because a widget on a hidden page cannot take the focus.
  Child<QTabWidget>("pcRight")->setCurrentWidget(Child<QWidget>(c.tab));
  auto* focus = Child<QWidget>(c.focus);
  focus->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == focus; }, 2000));
  for (const auto& [key, mods] : c.presses) QTest::keyClick(focus, key, mods);
  EXPECT_EQ(m_list.Item(0).Speeds(), c.stored);
  // The second file is not selected and must keep its zeros.
  EXPECT_EQ(m_list.Item(1).Speeds(), vt::core::SpeedValues{});
  EXPECT_EQ(Child<QSlider>("trbTempoScaling")->value(), c.tempoPosition);
  EXPECT_EQ(Child<QSlider>("trbPitchShifting")->value(), c.pitchPosition);
  EXPECT_EQ(Child<QLabel>("laTempoScaling")->text(), QString::fromUtf16(c.tempoCaption));
  // Each change went through the program's own moves: the user's next move still counts.
  EXPECT_FALSE(m_window->State().ValueInitOnly);
  // 49 differs from the position in every case, so the slider reports a change. One step below the
  // centre is -1.4 %.
  Child<QSlider>("trbPlaybackRate")->setValue(49);
  EXPECT_DOUBLE_EQ(m_list.Item(0).PlaybackRate, -1.4);
}

constexpr auto kNone = Qt::NoModifier;
// Shift selects the small step: 1 % instead of 5 % for the tempo, half a semitone instead of a
// whole one for the pitch.
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;

// The stored values add up from the steps: minus and Shift+minus give -5 - 1 = -6, and two Ctrl+Up
// with one Ctrl+Shift+Down give 1 + 1 - 0.5 = 1.5. Backspace also clears the rate, hence {0, 0,
// 0}. In the title field the same keys edit text, so the speeds stay as they were.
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
