/*
 * Maps a key press to at most one speed change, keeping no state and leaving the caller to apply
 * it. The modifiers are compared as a whole set, so a combination outside the table, such as one
 * with Alt, gives no step.
 */
#include "core/speed_key_step.h"

namespace vt::core {

namespace {
constexpr double kTempoStep = 5;      // percent
constexpr double kTempoFineStep = 1;  // percent, with Shift
constexpr double kPitchStep = 1;      // semitones
constexpr double kPitchFineStep = 0.5;
}  // namespace

std::optional<SpeedKeyStep> SpeedKeyStepFor(int key, Qt::KeyboardModifiers modifiers) {
  using Target = SpeedKeyStep::Target;
  // Qt flags keypad keys with KeypadModifier; left in, it would fail the exact comparisons below
  // and the keypad's plus and minus would do nothing.
  const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
  const bool shift = mods == Qt::ShiftModifier;
  const bool plain = mods == Qt::NoModifier;
  const bool ctrl = mods == Qt::ControlModifier;
  const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
  switch (key) {
    case Qt::Key_Minus:
      if (plain) return SpeedKeyStep{Target::Tempo, -kTempoStep};
      if (shift) return SpeedKeyStep{Target::Tempo, -kTempoFineStep};
      return std::nullopt;
    // Unlike a plain plus, an underscore without Shift is no speed key.
    case Qt::Key_Underscore:
      if (shift) return SpeedKeyStep{Target::Tempo, -kTempoFineStep};
      return std::nullopt;
    case Qt::Key_Equal:
      if (plain) return SpeedKeyStep{Target::Tempo, kTempoStep};
      if (shift) return SpeedKeyStep{Target::Tempo, kTempoFineStep};
      return std::nullopt;
    case Qt::Key_Plus:
      // Unshifted where the layout has + on a key of its own (and on the keypad).
      if (plain) return SpeedKeyStep{Target::Tempo, kTempoStep};
      if (shift) return SpeedKeyStep{Target::Tempo, kTempoFineStep};
      return std::nullopt;
    case Qt::Key_Up:
    case Qt::Key_Down: {
      // The sign carries the direction for both sizes: Ctrl+Shift+Down gives -1 * 0.5 = -0.5
      // semitones.
      const double sign = key == Qt::Key_Up ? 1 : -1;
      if (ctrl) return SpeedKeyStep{Target::Pitch, sign * kPitchStep};
      if (ctrlShift) return SpeedKeyStep{Target::Pitch, sign * kPitchFineStep};
      return std::nullopt;
    }
    case Qt::Key_Backspace:
      if (plain) return SpeedKeyStep{Target::Reset, 0};
      return std::nullopt;
    default: return std::nullopt;
  }
}

}  // namespace vt::core
