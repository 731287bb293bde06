#pragma once
// The three speed sliders as pure functions: the scale of each slider, the mapping between a
// slider position and a speed value in both directions, and the caption that shows a
// position. No widget is involved, so the mappings are tested and reused without a window.

#include <QChar>
#include <QString>

#include <optional>

namespace vt::core {

enum class SpeedKind { Tempo, Pitch, Rate };

// An integer slider whose two halves reach different limits: each half covers the same number
// of positions, so a step above the centre can differ from a step below it.
struct SpeedScale {
  SpeedKind Kind = SpeedKind::Tempo;
  int Min = 0;
  int Max = 0;
  double UpLimit = 0;    // value at Max
  double DownLimit = 0;  // value at Min (negative)

  [[nodiscard]] constexpr int Centre() const { return (Min + Max) / 2; }
};

// Tempo change in percent, -50 to +100: 2 % a step above the centre, 1 % below.
inline constexpr SpeedScale kTempoScale{SpeedKind::Tempo, 0, 100, 100, -50};
// Pitch change in semitones, -10 to +10: 0.5 st a step.
inline constexpr SpeedScale kPitchScale{SpeedKind::Pitch, 0, 40, 10, -10};
// Playback-rate change in percent, -70 to +200: 4 % a step above the centre, 1.4 % below.
inline constexpr SpeedScale kRateScale{SpeedKind::Rate, 0, 100, 200, -70};

// The value a slider position stands for; 0 at the centre.
[[nodiscard]] double PositionToValue(const SpeedScale& scale, int position);

// The nearest position of a value (halves to even), clamped into Min..Max. A value off the grid
// or beyond the limits is shown at the nearest position; the value itself is not changed.
[[nodiscard]] int ValueToPosition(const SpeedScale& scale, double value);

// The value part of a caption: "original", "+2%", "-1%", "+0.5 semitones (st)".
// decimalSeparator: the user's, for the one decimal of the pitch.
[[nodiscard]] QString SpeedValueText(const SpeedScale& scale, double value, QChar decimalSeparator);

// The whole caption of the slider at a position: "Tempo Scaling: +2%".
[[nodiscard]] QString SpeedCaption(const SpeedScale& scale, int position, QChar decimalSeparator);
// The caption of a value, also one between the positions or beyond the slider's ends.
[[nodiscard]] QString SpeedValueCaption(const SpeedScale& scale, double value, QChar decimalSeparator);

// What the user types for an exact value: a number with an optional unit ("+12.5", "-3 %",
// "1,5 st"); either decimal separator. For tempo also a tempo in beats per minute ("96 BPM"),
// which needs heardBpm, the beats per minute the file is heard at with the tempo unchanged: it
// becomes the tempo change that plays it at that many. None for text that is no such value.
[[nodiscard]] std::optional<double> ParseSpeedValue(SpeedKind kind, const QString& text,
                                                    std::optional<double> heardBpm = std::nullopt);
// Text that could still become a value while it is typed ("", "-", "12.", "96 b").
[[nodiscard]] bool IsPartialSpeedValue(SpeedKind kind, const QString& text);

}  // namespace vt::core
