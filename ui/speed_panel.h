#pragma once
// The speed settings tab: the tempo, pitch and rate sliders with their captions, Apply to All
// and Reset, and the preview below them. Shows the values of the panels' current file, writes
// the user's moves into every selected item and into a running preview. GUI thread.

#include <QModelIndex>
#include <QWidget>

#include "core/speed_scale.h"
#include "ui/preview_panel.h"

class QLabel;
class QPushButton;
class QSlider;

namespace vt::ui {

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

  // The value of each slider's position: tempo in percent, pitch in semitones, rate in percent.
  [[nodiscard]] double GetTempoScalingValue() const;
  [[nodiscard]] double GetPitchShiftingValue() const;
  [[nodiscard]] double GetPlaybackRateValue() const;
  // Puts a value on a slider (nearest position, clamped) without writing it anywhere.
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

  void btResetClick();
  void btApplyToAllClick();
  void btSelectFirst1Click();
  void btSelectAllClick();
  // The speed half of the list's selection change.
  void vstFileListChange();

 private:
  void trbTempoScalingChange();
  void trbPitchShiftingChange();
  void trbPlaybackRateChange();
  // Moves a slider as the program: the change handler that follows writes nothing back.
  void MoveSlider(QSlider* slider, int position);
  void ShowCaption(QLabel* label, QSlider* slider, const core::SpeedScale& scale);
  void LoadRow(int row);
  void ListDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

  PanelState& m_state;
  SelectPrompt* m_prompt = nullptr;
  QChar m_decimalSeparator;
  PreviewPanel* m_preview = nullptr;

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
