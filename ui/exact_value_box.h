#pragma once
// The field that stands in for a speed slider's caption while the user types an exact value:
// a number with its unit, for tempo also a tempo in BPM ("96 BPM"), within the range the
// time-stretcher accepts. Enter or Escape end it; whoever shows it decides what they do.
// GUI thread.

#include <QDoubleSpinBox>

#include <functional>
#include <optional>

#include "core/speed_scale.h"

namespace vt::ui {

class ExactValueBox : public QDoubleSpinBox {
  Q_OBJECT

 public:
  // heardBpm: the file's beats per minute with the tempo unchanged, when known (tempo only).
  using BpmSource = std::function<std::optional<double>()>;
  ExactValueBox(core::SpeedKind kind, BpmSource heardBpm, QWidget* parent = nullptr);

  // The value typed, brought into the range; none for text that is no value.
  [[nodiscard]] std::optional<double> TypedValue() const;

 Q_SIGNALS:
  void Committed(double value);
  void Cancelled();

 protected:
  QValidator::State validate(QString& input, int& pos) const override;
  double valueFromText(const QString& text) const override;
  QString textFromValue(double value) const override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  // The value text gives, within the box's range; none when it is no value.
  [[nodiscard]] std::optional<double> Parsed(const QString& text) const;

  core::SpeedKind m_kind;
  BpmSource m_heardBpm;
};

}  // namespace vt::ui
