#pragma once
// The preview below the speed sliders: plays the panels' current file with the sliders' values
// applied live, with Play / Pause / Resume, Stop by a short fade-out, a position slider that
// shows progress and seeks, and a volume slider. The widgets, their texts and states are this
// panel's; the playing (streams, fades, timers, end detection) is its PreviewController's, the
// same one that builds the stream as the conversion does. GUI thread.

#include <QString>
#include <QWidget>

#include <cstdint>

#include "audio/preview_controller.h"

class QLabel;
class QPushButton;
class QSlider;

namespace vt::core {
struct AudioFileItem;
class FrontEnd;
struct Preferences;
}  // namespace vt::core

namespace vt::ui {

class PanelState;
class SpeedPanel;

// The file the preview plays; FileName is also the panels' current file.
using PreviewState = audio::PreviewState;

class PreviewPanel : public QWidget {
  Q_OBJECT

 public:
  using OutputFactory = audio::PreviewController::OutputFactory;
  struct Setup {
    core::FrontEnd* Messages = nullptr;        // shows the error boxes
    const core::Preferences* Prefs = nullptr;  // time-stretch settings, read at every start
    OutputFactory Output;                      // a new output for every start; empty = SDL's default
  };

  // Play button states, as kept in its tag (0, 1, 2). The button's own: loading another file
  // shows Stopped while the old one still fades out.
  using ButtonState = audio::PreviewController::PlayState;

  PreviewPanel(PanelState& state, SpeedPanel& speeds, const Setup& setup, QWidget* parent = nullptr);
  ~PreviewPanel() override;

  [[nodiscard]] const PreviewState& State() const { return m_controller.Item(); }
  [[nodiscard]] ButtonState PlayButtonState() const { return m_button; }
  // Playing, paused or fading out: the player has not ended yet.
  [[nodiscard]] bool IsActive() const;
  // Seconds of the file being heard; 0 without a player.
  [[nodiscard]] double PositionSeconds() const;
  // The player of the latest start until the stop-detection tick frees it (for measurements).
  [[nodiscard]] const audio::Playback* Player() const { return m_controller.Player(); }
  // What plays: for tools that add to the preview.
  [[nodiscard]] audio::PreviewController& Controller() { return m_controller; }
  // The sliders above: for tools that change the speeds as the user does.
  [[nodiscard]] SpeedPanel& Speeds() const { return m_speeds; }

  // Makes the item the current file, puts its values on the sliders and resets the controls.
  void LoadPreviewItem(const core::AudioFileItem& item);
  // Forgets the current file (after the selection became empty).
  void ClearPreviewItem();

  void btPlayPauseClick();
  // Fades out over 100 ms; the next stop-detection tick resets the controls.
  void btStopClick();
  // Stop as the program does it: only while the player is active.
  void StopIfActive();
  // Before a conversion: stops and returns once the fade-out has been played.
  void StopBeforeConversion();

  // The speed sliders moved (values in their units); nothing without an active player.
  void LiveTempo(double percent);
  void LivePitch(double semitones);
  void LiveRate(double percent);  // at 0 the file's own rate, set explicitly
  void LiveReset();

  // While stopped: where the next Play starts, in seconds of the file (0 to its duration),
  // shown on the position slider; nothing while the player is active. Back to 0 whenever the
  // controls are reset (another file, the end, Stop).
  void MoveStartPosition(double seconds);
  [[nodiscard]] double StartSeconds() const { return m_startSeconds; }

  // Seeks the active player to that point of the file exactly (the position slider moves to
  // its whole second); nothing while the position slider is disabled.
  void SeekTo(double seconds);

  // The A-B loop of the file, applied to the playing stream at once and to every start;
  // end <= start plays without a loop.
  void SetLoop(double startSeconds, double endSeconds);

  // The controller's progress and stop-detection ticks, at once.
  void tmrProgressTimer();
  void tmrStopDetectionTimer();

 private:
  void trbTrackPosChange();
  void trbVolumeChange();
  void SetButtonState(ButtonState state);
  void ShowProgress(std::uint32_t seconds);
  void ShowPosition(std::uint32_t seconds);
  void ResetControls();
  void ShowError(const QString& text);
  void Start();
  void LiveChange(double core::SpeedValues::*value, double to);
  [[nodiscard]] std::uint32_t TrackPosition() const;

  PanelState& m_state;
  SpeedPanel& m_speeds;
  Setup m_setup;
  audio::PreviewController m_controller;
  ButtonState m_button = ButtonState::Stopped;
  double m_startSeconds = 0;

  QLabel* laPreviewing = nullptr;
  QSlider* trbTrackPos = nullptr;
  QPushButton* btPlayPause = nullptr;
  QPushButton* btStop = nullptr;
  QLabel* laVolume = nullptr;
  QSlider* trbVolume = nullptr;
};

}  // namespace vt::ui
