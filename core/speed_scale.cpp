/*
 * Converts speed values between slider positions, caption text and typed text, with the limits
 * taken from the scale passed in. A position becomes a value before it is captioned, so sliders
 * and exact values share one wording. Typed text goes through one pattern for both the finished
 * value and the half-typed one; the two checks differ in how strictly they take the digits and the
 * unit.
 */
#include "core/speed_scale.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace vt::core {

// On the tempo scale, position 51 gives 1 / 50 * 100 = 2 and position 49 gives -1 / 50 * 50 = -1.
double PositionToValue(const SpeedScale& scale, int position) {
  const int c = scale.Centre();
  if (position == c) return 0;
  // Division first, then the multiplication, so that every position gives the same value
  // wherever it is computed.
  if (position > c) return double(position - c) / double(scale.Max - c) * scale.UpLimit;
  // The quotient is already negative here, so the limit's magnitude is used to keep the sign.
  return double(position - c) / double(c - scale.Min) * std::abs(scale.DownLimit);
}

int ValueToPosition(const SpeedScale& scale, double value) {
  const int c = scale.Centre();
  // NaN would pass through the clamp unchanged and has no valid conversion to int, so it goes to
  // the centre.
  if (value == 0 || std::isnan(value)) return c;
  // Inverse of PositionToValue before rounding: tempo 5 gives 50 * 5 / 100 + 50 = 52.5, which
  // rounds to the even position 52.
  const double exact = value > 0 ? double(scale.Max - c) * value / scale.UpLimit + c
                                 : double(c - scale.Min) * value / std::abs(scale.DownLimit) + c;
  // Clamp before rounding so that a huge stored value cannot overflow the conversion.
  const double clamped = std::clamp(exact, double(scale.Min), double(scale.Max));
  return static_cast<int>(RoundHalfEven(clamped));
}

QString SpeedValueText(const SpeedScale& scale, double value, QChar decimalSeparator) {
  if (value == 0) return QCoreApplication::translate("vt::core", "original");
  // Only the plus is added by hand; a negative number brings its own minus.
  const QString sign = value > 0 ? QStringLiteral("+") : QString();
  if (scale.Kind == SpeedKind::Pitch) {
    QString number = QString::number(value, 'f', 1);
    number.replace(QLatin1Char('.'), decimalSeparator);
    return sign + number + QCoreApplication::translate("vt::core", " semitones (st)");
  }
  return sign + QString::number(RoundHalfEven(value)) + QLatin1Char('%');
}

QString SpeedCaption(const SpeedScale& scale, int position, QChar decimalSeparator) {
  return SpeedValueCaption(scale, PositionToValue(scale, position), decimalSeparator);
}

QString SpeedValueCaption(const SpeedScale& scale, double value, QChar decimalSeparator) {
  QString label;
  switch (scale.Kind) {
    case SpeedKind::Tempo: label = QCoreApplication::translate("vt::core", "Tempo Scaling: "); break;
    case SpeedKind::Pitch: label = QCoreApplication::translate("vt::core", "Pitch (key) Shifting: "); break;
    case SpeedKind::Rate: label = QCoreApplication::translate("vt::core", "Playback Rate: "); break;
  }
  return label + SpeedValueText(scale, value, decimalSeparator);
}

namespace {

// number, blanks, unit: each group may be empty while typing.
const QRegularExpression& ValuePattern() {
  // The groups are sign, whole digits, decimals and unit: "1,5 st" gives an empty sign, "1", "5"
  // and "st". Even empty text matches, so callers must check the groups.
  static const QRegularExpression pattern(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:[.,](\d*))?\s*([a-z%]*)\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

QStringList UnitsOf(SpeedKind kind) {
  switch (kind) {
    case SpeedKind::Pitch: return {QStringLiteral("st"), QStringLiteral("semitones")};
    case SpeedKind::Tempo: return {QStringLiteral("%"), QStringLiteral("bpm")};
    case SpeedKind::Rate: return {QStringLiteral("%")};
  }
  return {};
}

}  // namespace

std::optional<double> ParseSpeedValue(SpeedKind kind, const QString& text, std::optional<double> heardBpm) {
  const QRegularExpressionMatch m = ValuePattern().match(text);
  // A digit on either side of the separator is enough: ".5" passes, "-" and "." do not.
  if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
  const QString unit = m.captured(4).toLower();
  if (!unit.isEmpty() && !UnitsOf(kind).contains(unit)) return std::nullopt;
  bool ok = false;
  const QString digits = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
  double number = (m.captured(3).isEmpty() ? digits : digits + QLatin1Char('.') + m.captured(3)).toDouble(&ok);
  if (!ok) return std::nullopt;
  if (m.captured(1) == QLatin1String("-")) number = -number;
  if (unit == QLatin1String("bpm")) {
    if (!heardBpm || *heardBpm <= 0 || number <= 0) return std::nullopt;
    // Heard at 120, "96 bpm" becomes (96 / 120 - 1) * 100 = -20 percent.
    return (number / *heardBpm - 1) * 100;
  }
  return number;
}

bool IsPartialSpeedValue(SpeedKind kind, const QString& text) {
  const QRegularExpressionMatch m = ValuePattern().match(text);
  if (!m.hasMatch()) return false;
  const QString unit = m.captured(4).toLower();
  if (unit.isEmpty()) return true;
  for (const QString& u : UnitsOf(kind)) {
    // A prefix is enough here, while ParseSpeedValue wants the whole unit.
    if (u.startsWith(unit)) return true;
  }
  return false;
}

}  // namespace vt::core
