#pragma once
// A spin box for a tempo change in percent that also speaks beats per minute once the file's
// tempo is known: it shows "-20 % (96 BPM)" and takes "96 BPM" as well as "-20". Used by the
// tempo trainer's start and target. GUI thread.

#include <QDoubleSpinBox>

#include <functional>
#include <optional>

namespace vt::ui {

class TempoBox : public QDoubleSpinBox {
  Q_OBJECT

 public:
  // The beats per minute the file is heard at with the tempo unchanged; none while unknown.
  using BpmSource = std::function<std::optional<double>()>;

  explicit TempoBox(QWidget* parent = nullptr);

  void SetBpmSource(BpmSource source);
  // The source's answer has changed: the text is made again for the value held.
  void RefreshText();

  [[nodiscard]] QString textFromValue(double value) const override;
  [[nodiscard]] double valueFromText(const QString& text) const override;
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;

 private:
  [[nodiscard]] std::optional<double> HeardBpm() const;
  [[nodiscard]] std::optional<double> Parse(const QString& text) const;

  BpmSource m_bpm;
};

}  // namespace vt::ui
