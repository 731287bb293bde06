#pragma once
// The speed keys as a pure table: which key press changes which speed value by how much. No
// widget is involved, so the map is tested without a window; any thread.

#include <Qt>

#include <optional>

namespace vt::core {

struct SpeedKeyStep {
  enum class Target { Tempo, Pitch, Reset };
  Target What = Target::Tempo;
  double Delta = 0;  // tempo in percent, pitch in semitones; 0 for Reset

  friend bool operator==(const SpeedKeyStep&, const SpeedKeyStep&) = default;
};

// - and = (or +) tempo -/+5 %, with Shift -/+1 % (Shift turns - into _ and = into + on most
// layouts, so those count as the shifted keys); Ctrl+Down/Up pitch -/+1 semitone, with Shift
// -/+0.5; Backspace back to the file's own three values. The keypad's keys count as the others.
[[nodiscard]] std::optional<SpeedKeyStep> SpeedKeyStepFor(int key, Qt::KeyboardModifiers modifiers);

}  // namespace vt::core
