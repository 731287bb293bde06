/*
 * Checks which key presses change the playback speed settings and by how much. Each case pairs a
 * key and its modifiers with the expected step, and a single test body compares that with what
 * SpeedKeyStepFor returns. Both sides are optionals, so a wrong target, a wrong amount and a press
 * that should have been left alone all fail the same comparison.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "support/test_label.h"

#include "core/speed_key_step.h"

namespace vt::core {
namespace {

using Target = SpeedKeyStep::Target;

struct KeyCase {
  const char* label;
  int key;
  Qt::KeyboardModifiers modifiers;
  // Empty means that the press is no speed key and must yield nothing. A reset is different: it is
  // a present step with the amount 0.
  std::optional<SpeedKeyStep> step;
};
// GoogleTest finds this by argument-dependent lookup, so a failing case shows its label and not
// the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.label; }
class SpeedKeyStepTest : public testing::TestWithParam<KeyCase> {};
TEST_P(SpeedKeyStepTest, MapsThePress) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(SpeedKeyStepFor(c.key, c.modifiers), c.step);
}
constexpr auto kNone = Qt::NoModifier;
constexpr auto kShift = Qt::ShiftModifier;
constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kAlt = Qt::AltModifier;
const Qt::KeyboardModifiers kCtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
const Qt::KeyboardModifiers kPad = Qt::KeypadModifier;
// Shift makes a step finer: tempo goes from 5 to 1, and pitch, which needs Ctrl, from 1 to 0.5.
// The keypad modifier must not count as a foreign one, while Ctrl or Alt on a tempo key must give
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpeedKeyStepTest,
    testing::Values(
        KeyCase{"minus", Qt::Key_Minus, kNone, SpeedKeyStep{Target::Tempo, -5}},
        KeyCase{"shift_minus", Qt::Key_Minus, kShift, SpeedKeyStep{Target::Tempo, -1}},
        KeyCase{"underscore", Qt::Key_Underscore, kShift, SpeedKeyStep{Target::Tempo, -1}},
        KeyCase{"underscore_unshifted", Qt::Key_Underscore, kNone, std::nullopt},
        KeyCase{"equal", Qt::Key_Equal, kNone, SpeedKeyStep{Target::Tempo, 5}},
        KeyCase{"shift_equal", Qt::Key_Equal, kShift, SpeedKeyStep{Target::Tempo, 1}},
        KeyCase{"plus", Qt::Key_Plus, kNone, SpeedKeyStep{Target::Tempo, 5}},
        KeyCase{"shift_plus", Qt::Key_Plus, kShift, SpeedKeyStep{Target::Tempo, 1}},
        KeyCase{"keypad_plus", Qt::Key_Plus, kPad, SpeedKeyStep{Target::Tempo, 5}},
        KeyCase{"keypad_minus", Qt::Key_Minus, kPad, SpeedKeyStep{Target::Tempo, -5}},
        KeyCase{"ctrl_minus_is_zoom", Qt::Key_Minus, kCtrl, std::nullopt},
        KeyCase{"ctrl_plus_is_zoom", Qt::Key_Plus, kCtrl, std::nullopt},
        KeyCase{"alt_equal", Qt::Key_Equal, kAlt, std::nullopt},
        KeyCase{"ctrl_up", Qt::Key_Up, kCtrl, SpeedKeyStep{Target::Pitch, 1}},
        KeyCase{"ctrl_down", Qt::Key_Down, kCtrl, SpeedKeyStep{Target::Pitch, -1}},
        KeyCase{"ctrl_shift_up", Qt::Key_Up, kCtrlShift, SpeedKeyStep{Target::Pitch, 0.5}},
        KeyCase{"ctrl_shift_down", Qt::Key_Down, kCtrlShift, SpeedKeyStep{Target::Pitch, -0.5}},
        KeyCase{"plain_up_moves_the_list", Qt::Key_Up, kNone, std::nullopt},
        KeyCase{"shift_down_extends_the_selection", Qt::Key_Down, kShift, std::nullopt},
        KeyCase{"alt_up_is_a_menu_command", Qt::Key_Up, kAlt, std::nullopt},
        KeyCase{"backspace", Qt::Key_Backspace, kNone, SpeedKeyStep{Target::Reset, 0}},
        KeyCase{"ctrl_backspace", Qt::Key_Backspace, kCtrl, std::nullopt},
        KeyCase{"delete_is_not_reset", Qt::Key_Delete, kNone, std::nullopt},
        KeyCase{"letter", Qt::Key_M, kNone, std::nullopt}),
    vt::test::LabelOf{});

}  // namespace
}  // namespace vt::core
