#pragma once
// The speed settings tab: the tempo, pitch and rate sliders with their captions, Apply to All
// and Reset, and the preview below them. Shows the values of the panels' current file, writes
// the user's moves into every selected item and into a running preview. GUI thread.

#include <QModelIndex>
#include <QWidget>

#include <array>
#include <optional>

#include "audio/bpm_loader.h"
#include "core/bpm_estimate.h"
#include "core/speed_key_step.h"
#include "core/speed_scale.h"
#include "ui/preview_panel.h"
#include "ui/speed_keys.h"

class QLabel;
class QPushButton;
class QSlider;

namespace vt::ui {

class ExactValueBox;
class PanelState;
class SelectPrompt;

class SpeedPanel : public QWidget {
  Q_OBJECT

 public:
  // prompt: the tab's message with Select First / Select All, shown while nothing is selected
  // (may be null). preview: what the preview below the sliders plays through.
  // decimalSeparator: the user's, for the pitch caption.
  SpeedPanel(PanelState& state, SelectPrompt* prompt, const PreviewPanel::Setup& preview, QChar decimalSeparator,
             QWidget* parent = nullptr);
  ~SpeedPanel() override;

  // The value each slider stands for: tempo in percent, pitch in semitones, rate in percent.
  // That of its position, or the exact value the keys or a typed value gave, also one beyond
  // the slider's ends (then at its end).
  [[nodiscard]] double GetTempoScalingValue() const;
  [[nodiscard]] double GetPitchShiftingValue() const;
  [[nodiscard]] double GetPlaybackRateValue() const;
  // Puts a value on a slider (nearest position, clamped) without writing it anywhere. A value
  // beyond the slider's ends is kept as it is and shown in the caption; one within them is
  // shown at its nearest position.
  void SetTempoScalingValue(double percent);
  void SetPitchShiftingValue(double semitones);
  void SetPlaybackRateValue(double percent);
  // Stores the value in every selected item; nothing without a selection.
  void ApplyTempoScalingToAllSelected(double percent);
  void ApplyPitchShiftingToAllSelected(double semitones);
  void ApplyPlaybackRateToAllSelected(double percent);

  // The sliders, their buttons and the preview when visible, else the tab's prompt.
  void ShowSpeedControls(bool visible);

  [[nodiscard]] PreviewPanel& Preview() const { return *m_preview; }
  // The size the panel takes with its controls shown, also while they are hidden.
  [[nodiscard]] QSize ControlsSizeHint() const;

  // Sets a value as a slider move by the user does (stored in the selected items, heard at
  // once), brought into what the time-stretcher accepts; used by the speed keys.
  void ChangeTempoScaling(double percent);
  void ChangePitchShifting(double semitones);
  // A speed key's step, from the current value.
  void StepBy(const core::SpeedKeyStep& step);
  // The speed keys count while the focus is in the scope (the list, the speed tab).
  void AddKeyScope(QWidget* scope) { m_keys.AddScope(scope); }

  // Turns a caption into a field for an exact value (a click on it, F2 on its slider).
  void EditExactValue(core::SpeedKind kind);

  // The current file's tempo as detected, in beats per minute; none while detecting, without a
  // current file, or when it has no steady beat.
  [[nodiscard]] std::optional<double> DetectedBpm() const;
  // The tempo it is heard at with the tempo and rate shown: the detected one times their factor.
  [[nodiscard]] std::optional<double> CurrentBpm() const;
  // Shows a tempo estimate for a file; one for another file than the current one is dropped.
  // (The panel's own detection calls it; public for tests and for other sources of a tempo.)
  void ShowDetectedBpm(const QString& path, const core::BpmEstimate& estimate);

  void btResetClick();
  void btApplyToAllClick();
  void btSelectFirst1Click();
  void btSelectAllClick();
  // The speed half of the list's selection change.
  void vstFileListChange();

 Q_SIGNALS:
  // DetectedBpm or CurrentBpm changed (another file, a detection done, a tempo or rate change).
  void BpmChanged();

 private:
  // One slider with its caption, its exact-value field and the value it stands for.
  struct SpeedControl {
    core::SpeedKind Kind;
    const core::SpeedScale* Scale = nullptr;
    QLabel* Caption = nullptr;
    QSlider* Slider = nullptr;
    ExactValueBox* Edit = nullptr;
    double Value = 0;
  };

  bool eventFilter(QObject* watched, QEvent* event) override;
  [[nodiscard]] SpeedControl& Control(core::SpeedKind kind);
  [[nodiscard]] const SpeedControl& Control(core::SpeedKind kind) const;
  void SliderChange(SpeedControl& control);
  void ShowValue(SpeedControl& control, double value);
  void ChangeByUser(core::SpeedKind kind, double value);
  // Stores the value in the selected items and changes a running preview.
  void ApplyAndHear(core::SpeedKind kind, double value);
  void CloseEditor(SpeedControl& control);
  void ShowBpm();
  void DetectBpmOfCurrentFile();
  // The tempo and rate's factor on the file's own tempo.
  [[nodiscard]] double HeardFactor(bool withTempo) const;
  void trbTempoScalingChange();
  void trbPitchShiftingChange();
  void trbPlaybackRateChange();
  // Moves a slider as the program: the change handler that follows writes nothing back.
  void MoveSlider(QSlider* slider, int position);
  void ShowCaption(const SpeedControl& control);
  void LoadRow(int row);
  void ListDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

  PanelState& m_state;
  SelectPrompt* m_prompt = nullptr;
  QChar m_decimalSeparator;
  PreviewPanel* m_preview = nullptr;

  std::array<SpeedControl, 3> m_speedControls;
  SpeedKeys m_keys;
  audio::BpmLoader m_bpmLoader;
  QString m_bpmFile;  // the file m_bpm belongs to
  core::BpmEstimate m_bpm;
  QLabel* laTempoBpm = nullptr;
  QLabel* laTempoScaling = nullptr;
  QSlider* trbTempoScaling = nullptr;
  QLabel* laPitchShifting = nullptr;
  QSlider* trbPitchShifting = nullptr;
  QLabel* laPlaybackRate = nullptr;
  QSlider* trbPlaybackRate = nullptr;
  QPushButton* btApplyToAll = nullptr;
  QPushButton* btReset = nullptr;
  QWidget* m_controls = nullptr;  // everything ShowSpeedControls shows
};

}  // namespace vt::ui
