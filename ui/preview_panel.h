#pragma once
// The preview below the speed sliders: plays the panels' current file with the sliders' values
// applied live, with Play / Pause / Resume, Stop by a short fade-out, a position slider that
// shows progress and seeks, and a volume slider. Two timers poll the player (300 ms for the
// progress, 100 ms for the end); the player plays and fades on its own threads. GUI thread.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSlider;

namespace vt::core {
struct AudioFileItem;
class FrontEnd;
struct Preferences;
}  // namespace vt::core

namespace vt::audio {
class AudioOutput;
class Playback;
}  // namespace vt::audio

namespace vt::ui {

class PanelState;
class SpeedPanel;

// The file the preview plays; FileName is also the panels' current file.
struct PreviewState {
  QString FileName;             // empty when no file is loaded
  std::uint32_t SampleRate = 0;  // Hz, the file's own
  std::uint32_t Duration = 0;    // whole seconds; 0 when unknown
};

class PreviewPanel : public QWidget {
  Q_OBJECT

 public:
  using OutputFactory = std::function<std::unique_ptr<audio::AudioOutput>()>;
  struct Setup {
    core::FrontEnd* Messages = nullptr;        // shows the error boxes
    const core::Preferences* Prefs = nullptr;  // time-stretch settings, read at every start
    OutputFactory Output;                      // a new output for every start; empty = SDL's default
  };

  // Play button states, as kept in its tag.
  enum class ButtonState { Stopped = 0, Playing = 1, Paused = 2 };

  PreviewPanel(PanelState& state, SpeedPanel& speeds, const Setup& setup, QWidget* parent = nullptr);
  ~PreviewPanel() override;

  [[nodiscard]] const PreviewState& State() const { return m_preview; }
  [[nodiscard]] ButtonState PlayButtonState() const { return m_button; }
  // Playing, paused or fading out: the player has not ended yet.
  [[nodiscard]] bool IsActive() const;
  // Seconds of the file being heard; 0 without a player.
  [[nodiscard]] double PositionSeconds() const;
  // The player of the latest start until the stop-detection tick frees it (for measurements).
  [[nodiscard]] const audio::Playback* Player() const { return m_player.get(); }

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

  void tmrProgressTimer();
  void tmrStopDetectionTimer();

 private:
  void trbTrackPosChange();
  void trbVolumeChange();
  void SetButtonState(ButtonState state);
  void ShowProgress(std::uint32_t seconds);
  void Start();
  [[nodiscard]] double SliderVolume() const;
  [[nodiscard]] std::uint32_t TrackPosition() const;

  PanelState& m_state;
  SpeedPanel& m_speeds;
  Setup m_setup;
  PreviewState m_preview;
  ButtonState m_button = ButtonState::Stopped;
  std::unique_ptr<audio::Playback> m_player;

  QLabel* laPreviewing = nullptr;
  QSlider* trbTrackPos = nullptr;
  QPushButton* btPlayPause = nullptr;
  QPushButton* btStop = nullptr;
  QLabel* laVolume = nullptr;
  QSlider* trbVolume = nullptr;
  QTimer tmrProgress;
  QTimer tmrStopDetection;
};

}  // namespace vt::ui
