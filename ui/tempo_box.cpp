#include "ui/tempo_box.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <algorithm>

#include "core/bpm_estimate.h"
#include "core/speed_scale.h"

namespace vt::ui {
namespace {

// The "(96 BPM)" the box adds after the percentage: dropped before the text is read, so that
// the text the box shows is taken back as it stands.
QString WithoutBpmNote(QString text) {
  static const QRegularExpression note(QStringLiteral(R"(\s*\([^)]*\)\s*$)"));
  return text.remove(note);
}

}  // namespace

// No step buttons: the room is the text's, which carries the BPM too; the arrow keys and the
// wheel still step.
TempoBox::TempoBox(QWidget* parent) : QDoubleSpinBox(parent) { setButtonSymbols(QAbstractSpinBox::NoButtons); }

void TempoBox::SetBpmSource(BpmSource source) {
  m_bpm = std::move(source);
  RefreshText();
}

void TempoBox::RefreshText() {
  const QSignalBlocker blocker(this);
  lineEdit()->setText(textFromValue(value()));
}

std::optional<double> TempoBox::HeardBpm() const {
  const std::optional<double> bpm = m_bpm ? m_bpm() : std::nullopt;
  return bpm && *bpm > 0 ? bpm : std::nullopt;
}

QString TempoBox::textFromValue(double value) const {
  QString text = locale().toString(value, 'f', decimals()) + QStringLiteral(" %");
  if (const std::optional<double> bpm = HeardBpm()) {
    text += QStringLiteral(" (%1 BPM)").arg(locale().toString(*bpm * core::HeardFactor(value, 0), 'f', 1));
  }
  return text;
}

std::optional<double> TempoBox::Parse(const QString& text) const {
  return core::ParseSpeedValue(core::SpeedKind::Tempo, WithoutBpmNote(text), HeardBpm());
}

double TempoBox::valueFromText(const QString& text) const {
  const std::optional<double> parsed = Parse(text);
  return parsed ? std::clamp(*parsed, minimum(), maximum()) : value();
}

QValidator::State TempoBox::validate(QString& text, int& pos) const {
  (void)pos;
  if (const std::optional<double> parsed = Parse(text)) {
    return *parsed >= minimum() && *parsed <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
  }
  return core::IsPartialSpeedValue(core::SpeedKind::Tempo, WithoutBpmNote(text)) ? QValidator::Intermediate
                                                                                 : QValidator::Invalid;
}

void TempoBox::fixup(QString& text) const {
  const std::optional<double> parsed = Parse(text);
  if (parsed) text = textFromValue(std::clamp(*parsed, minimum(), maximum()));
}

}  // namespace vt::ui
