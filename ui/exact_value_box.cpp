/*
 * Turns what is typed into a speed value and tells the owner how the edit ended. Typing checks,
 * the spin box's text conversion and the Enter key share one parser, so they agree on what counts
 * as a value. Enter emits the result, or a cancel when the text gives none; Escape and loss of
 * focus cancel.
 */
#include "ui/exact_value_box.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

#include "audio/stretch_parameters.h"

namespace vt::ui {

namespace {

// Semitones take hundredths and half steps; percent tenths and whole steps.
bool IsPitch(core::SpeedKind kind) { return kind == core::SpeedKind::Pitch; }

}  // namespace

ExactValueBox::ExactValueBox(core::SpeedKind kind, BpmSource heardBpm, QWidget* parent)
    : QDoubleSpinBox(parent), m_kind(kind), m_heardBpm(std::move(heardBpm)) {
  const audio::AcceptedRange range = audio::AcceptedRangeOf(kind);
  setDecimals(IsPitch(kind) ? 2 : 1);
  setRange(range.Min, range.Max);
  setSingleStep(IsPitch(kind) ? 0.5 : 1);
  // Without this, valueChanged would fire for half-typed numbers.
  setKeyboardTracking(false);
  setAlignment(Qt::AlignHCenter);
}

std::optional<double> ExactValueBox::Parsed(const QString& text) const {
  // The BPM source is asked afresh at each parse; an empty one must not be called, as
  // std::function would throw.
  const std::optional<double> value = core::ParseSpeedValue(m_kind, text, m_heardBpm ? m_heardBpm() : std::nullopt);
  if (!value) return std::nullopt;
  return std::clamp(*value, minimum(), maximum());
}

std::optional<double> ExactValueBox::TypedValue() const { return Parsed(text()); }

QValidator::State ExactValueBox::validate(QString& input, int&) const {
  // Numbers beyond the range pass too, since Parsed has already clamped them.
  if (Parsed(input)) return QValidator::Acceptable;
  return core::IsPartialSpeedValue(m_kind, input) ? QValidator::Intermediate : QValidator::Invalid;
}

double ExactValueBox::valueFromText(const QString& text) const { return Parsed(text).value_or(value()); }

QString ExactValueBox::textFromValue(double value) const {
  // A pitch of 2.5 reads "+2.50 st"; zero gets no sign, and negatives bring their own.
  const QString number = QString::number(value, 'f', decimals());
  const QString sign = value > 0 ? QStringLiteral("+") : QString();
  return sign + number + (m_kind == core::SpeedKind::Pitch ? QStringLiteral(" st") : QStringLiteral(" %"));
}

void ExactValueBox::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (const std::optional<double> value = TypedValue()) {
        Q_EMIT Committed(*value);
      } else {
        Q_EMIT Cancelled();
      }
      return;
    case Qt::Key_Escape: Q_EMIT Cancelled(); return;
    default: QDoubleSpinBox::keyPressEvent(event);
  }
}

// Leaving the field without Enter keeps the value as it was, as Escape does; its own context
// menu (to paste a value) does not leave it.
void ExactValueBox::focusOutEvent(QFocusEvent* event) {
  QDoubleSpinBox::focusOutEvent(event);
  // Focus lost once the box is hidden emits nothing.
  if (isVisible() && event->reason() != Qt::PopupFocusReason) Q_EMIT Cancelled();
}

}  // namespace vt::ui
