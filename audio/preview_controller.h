#pragma once
// The preview of one list item, over a Playback: builds the item's tempo stream and output,
// starts with a fade-in, pauses, resumes, stops with a 100 ms fade-out, seeks, sets the volume,
// takes live changes of the speed values, and reports the position every 300 ms and the end
// (seen within 100 ms), also the end of a device that went away. Widgets only forward intent
// to it and show what it reports.
// GUI thread; the sound is made on the Playback's own threads.

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "audio/audio_output.h"
#include "audio/count_in.h"
#include "audio/pause_map.h"
#include "audio/pause_scan.h"
#include "audio/stretch_parameters.h"
#include "core/speed_values.h"
#include "core/time_stretch_settings.h"

namespace vt::audio {

class Playback;

// The file the preview plays.
struct PreviewState {
  QString FileName;              // empty when no file is loaded
  std::uint32_t SampleRate = 0;  // Hz, the file's own
  std::uint32_t Duration = 0;    // whole seconds; 0 when unknown
};

class PreviewController : public QObject {
  Q_OBJECT

 public:
  // Makes the output a Start() plays on: the real device, or a recording one in tests.
  using OutputFactory = std::function<std::unique_ptr<AudioOutput>()>;
  // The Play button's three states (its Tag 0, 1 and 2).
  enum class PlayState { Stopped, Playing, Paused };

  explicit PreviewController(OutputFactory outputFactory = CreateSdlAudioOutput, QObject* parent = nullptr);
  ~PreviewController() override;  // stops at once, without a fade

  // PreviewState: the file loaded (its FilePath; empty = none), its own sample rate in Hz and
  // its duration in whole seconds (0 = unknown). Loading stops nothing: a stream that still
  // plays or fades goes on until its end is seen.
  void Load(const QString& filePath, std::uint32_t sampleRate, std::uint32_t durationSeconds);
  void Unload();  // FileName becomes empty
  [[nodiscard]] const PreviewState& Item() const { return m_item; }
  [[nodiscard]] const QString& FileName() const { return m_item.FileName; }
  [[nodiscard]] std::uint32_t SampleRate() const { return m_item.SampleRate; }
  [[nodiscard]] std::uint32_t Duration() const { return m_item.Duration; }

  [[nodiscard]] PlayState State() const { return m_state; }
  // A stream exists and is playing, paused or fading out.
  [[nodiscard]] bool IsActive() const;

  // Starts FileName at fromSeconds of the file (its beginning by default) with these values; the
  // volume rises from 0 to Volume()
  // over 100 ms (at once for a Duration of 0). On failure the reason is the text of the "Error"
  // box: "Cannot start playback. Probably the file is already deleted:" and the file when the
  // file cannot be decoded, "Could not create the resampled stream." when the time-stretcher
  // cannot take it, "Cannot start playback: the default sound output device could not be
  // opened (<why>)." when there is no output. The state stays
  // Stopped on failure.
  [[nodiscard]] core::Result<void> Start(const core::SpeedValues& speeds,
                                         const core::TimeStretchSettings& settings, double fromSeconds = 0);
  void Pause();   // reports the exact pause point once
  void Resume();
  // Fades out over 100 ms and stops; the end detection then frees the stream (Ended).
  void Stop();
  // Stop, and return once the fade has been played (300 ms at the most), so that what comes
  // next (a conversion) is not heard over it. Nothing while not active.
  void StopAndWaitForFade();
  // Continues from that point of the file (seconds, fractions too), also while paused.
  void Seek(double seconds);

  // Volume in percent, 0 to 100 (100 at start-up); applied at once while active.
  void SetVolume(int percent);
  [[nodiscard]] int Volume() const { return m_volumePercent; }

  // Live changes of the playing stream; nothing while not active. The time-stretch settings
  // given here also hold for the next Start.
  void SetSpeeds(const core::SpeedValues& speeds);
  // The values the playing stream was last made for (by Start or SetSpeeds).
  [[nodiscard]] const core::SpeedValues& Speeds() const { return m_speeds; }
  void SetTimeStretch(const core::TimeStretchSettings& settings);
  // The parameters the playing stream was last given (defaults while not active).
  [[nodiscard]] StretchParameters Parameters() const;

  // The A-B loop in seconds of the file, wrapped inside the stream; applied at once while
  // active and to every Start. end <= start plays without a loop.
  void SetLoop(double startSeconds, double endSeconds);
  // Values that take effect where the loop next wraps, heard from the first frame of the pass
  // that follows (the trainer's next tempo); nothing while not active.
  void SetSpeedsAtWrap(const core::SpeedValues& speeds);
  // A bar of clicks before every pass of the loop and before a start at the loop's start;
  // nullopt plays without. Applied at once while active and to every Start. The preview's
  // own: a conversion never hears it.
  void SetCountIn(std::optional<CountInBeat> beat);
  [[nodiscard]] const std::optional<CountInBeat>& CountIn() const { return m_countIn; }
  // The loop's wraps made by the playing stream since its Start; 0 without one.
  [[nodiscard]] std::uint64_t LoopWraps() const;

  // The playback position in whole seconds of the file (halves to even); 0 without a stream.
  [[nodiscard]] std::uint32_t PositionSeconds() const;
  // The same, unrounded, and the playback itself until the end detection frees it, for
  // measurements.
  [[nodiscard]] double ExactPositionSeconds() const;
  [[nodiscard]] const Playback* Player() const { return m_player.get(); }
  // seconds * 100 / duration in unsigned 32-bit arithmetic, truncated; 0 for a duration of 0.
  [[nodiscard]] static std::uint32_t Percent(std::uint32_t seconds, std::uint32_t duration);

  // Shortens the pauses as a conversion would (nullopt: keeps them), from the next Start() or,
  // while playing, from when the file's pauses are known: they are found on a thread of their
  // own the first time, then kept for the loaded file. Position, seek and loop stay in the
  // file's time.
  void SetPauseShortening(std::optional<PauseSettings> settings);
  // Whether the pauses of the loaded file are known (after a progress tick has taken them).
  [[nodiscard]] bool PausesKnown() const { return m_pauseMap.has_value(); }

  // What the two timers do, also callable at a moment of the caller's choosing: report the
  // position (nothing without a stream), and free a stream that has ended or lost its device.
  void ProgressTick();
  void StopDetectionTick();

 Q_SIGNALS:
  // The progress tick: every 300 ms while playing, once when pausing.
  void PositionChanged(std::uint32_t seconds);
  void StateChanged(vt::audio::PreviewController::PlayState state);
  // The end of the file was played, or Stop's fade has finished: the stream is freed and the
  // state is Stopped. A paused stream stays active and does not end.
  void Ended();
  // Right after Ended when the output's device went away during playback: the text of the
  // "Error" box that says so.
  void DeviceLost(const QString& message);

 private:
  void SetState(PlayState state);
  // Takes the scan's result when it has come, and hands it to a running playback.
  void TakePauses();
  void ForgetPauses();
  [[nodiscard]] StretchParameters ParametersFor(const core::SpeedValues& speeds) const;

  OutputFactory m_outputFactory;
  std::unique_ptr<Playback> m_player;
  QTimer m_progressTimer;
  QTimer m_stopDetectionTimer;
  PreviewState m_item;
  core::SpeedValues m_speeds;
  int m_volumePercent = 100;
  bool m_tailHeard = false;  // the stop-detection tick has let a finished output play its tail
  PlayState m_state = PlayState::Stopped;
  core::TimeStretchSettings m_timeStretch;
  std::uint32_t m_streamRate = 0;  // the sample rate the playing stream's parameters were made for
  std::optional<PauseSettings> m_pauseSettings;
  std::unique_ptr<PauseScan> m_pauseScan;  // running or finished, for the loaded file
  std::optional<PauseMap> m_pauseMap;      // the loaded file's cuts under m_pauseSettings
  double m_loopStart = 0;  // seconds of the file
  double m_loopEnd = 0;
  std::optional<CountInBeat> m_countIn;
};

}  // namespace vt::audio
