#include "core/speed_scale.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

#include "core/number_text.h"

namespace vt::core {

double PositionToValue(const SpeedScale& scale, int position) {
  const int c = scale.Centre();
  if (position == c) return 0;
  // Division first, then the multiplication, so that every position gives the same value
  // wherever it is computed.
  if (position > c) return double(position - c) / double(scale.Max - c) * scale.UpLimit;
  return double(position - c) / double(c - scale.Min) * std::abs(scale.DownLimit);
}

int ValueToPosition(const SpeedScale& scale, double value) {
  const int c = scale.Centre();
  if (value == 0 || std::isnan(value)) return c;
  const double exact = value > 0 ? double(scale.Max - c) * value / scale.UpLimit + c
                                 : double(c - scale.Min) * value / std::abs(scale.DownLimit) + c;
  // Clamp before rounding so that a huge stored value cannot overflow the conversion.
  const double clamped = std::clamp(exact, double(scale.Min), double(scale.Max));
  return static_cast<int>(RoundHalfEven(clamped));
}

QString SpeedValueText(const SpeedScale& scale, double value, QChar decimalSeparator) {
  if (value == 0) return QCoreApplication::translate("vt::core", "original");
  const QString sign = value > 0 ? QStringLiteral("+") : QString();
  if (scale.Kind == SpeedKind::Pitch) {
    QString number = QString::number(value, 'f', 1);
    number.replace(QLatin1Char('.'), decimalSeparator);
    return sign + number + QCoreApplication::translate("vt::core", " semitones (st)");
  }
  return sign + QString::number(RoundHalfEven(value)) + QLatin1Char('%');
}

QString SpeedCaption(const SpeedScale& scale, int position, QChar decimalSeparator) {
  QString label;
  switch (scale.Kind) {
    case SpeedKind::Tempo: label = QCoreApplication::translate("vt::core", "Tempo Scaling: "); break;
    case SpeedKind::Pitch: label = QCoreApplication::translate("vt::core", "Pitch (key) Shifting: "); break;
    case SpeedKind::Rate: label = QCoreApplication::translate("vt::core", "Playback Rate: "); break;
  }
  return label + SpeedValueText(scale, PositionToValue(scale, position), decimalSeparator);
}

}  // namespace vt::core
