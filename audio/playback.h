#pragma once
// Plays one tempo stream on an output: play, pause, resume, volume and volume slides, seeking,
// position, and live changes of tempo, pitch and rate. Every method is for the GUI thread and
// returns at once, but Pause(), which waits for its short fade to be played. A worker thread
// owns the stream and applies the changes between blocks; PCM reaches the output's callback
// through a lock-free ring.

#include <QString>

#include <memory>
#include <optional>

#include "audio/audio_output.h"
#include "audio/pause_map.h"
#include "audio/tempo_stream.h"

namespace vt::audio {

class Playback {
 public:
  // Takes the stream and the output over and opens the output, not yet playing; fails with the
  // output's reason when it could not be opened.
  [[nodiscard]] static core::Result<std::unique_ptr<Playback>> Create(std::unique_ptr<TempoStream> stream,
                                                                     std::unique_ptr<AudioOutput> output);
  // Stops at once and releases the stream and the output.
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  void Play();   // starts, or resumes where it was paused, fading in over 10 ms
  // Fades out over 10 ms and holds there, returning once the fade has been played (a device
  // period, 150 ms at the most); stays active.
  void Pause();
  // Stops at once, without a fade. Afterwards the playback is not active.
  void Stop();
  // Active from creation until the end has been played, a fade to -1 has finished, or Stop():
  // playing, paused and starved (waiting for data) all count as active.
  [[nodiscard]] bool IsActive() const;
  [[nodiscard]] bool IsPlaying() const;
  // The output still runs after the end or a fade to -1: what it holds in its buffer (and the
  // sound server's) is yet to be heard, and closing it now would cut that tail off.
  [[nodiscard]] bool OutputRunning() const;

  // Volume 0 to 1, at once.
  void SetVolume(double volume);
  // Glides the volume to target (0 to 1) over ms milliseconds; a target of -1 fades out to
  // silence and then stops the playback.
  void SlideVolume(double target, int ms);
  [[nodiscard]] double Volume() const;

  // Seconds of the file now being heard.
  [[nodiscard]] double PositionSeconds() const;
  [[nodiscard]] double LengthSeconds() const;
  // Continues from that second of the file, also while paused. While playing, what the ring
  // holds plays out and then cross-fades (10 ms) into the new place: neither a gap nor a step.
  void Seek(double seconds);

  // As TempoStream::SetParameters(); heard within a block or two. Until it is first called the
  // stream keeps the parameters it was given before Create().
  void SetParameters(const StretchParameters& parameters);
  // The parameters last set (at first those of the stream).
  [[nodiscard]] const StretchParameters& Parameters() const;

  // Leaves these pauses out of what the stream takes from the file from now on, as
  // TempoStream::SetPauseMap(); what is already on its way plays as it is, without a seek that
  // would be heard. Positions stay in the file's time.
  void SetPauseMap(PauseMap map);

  // Loops the seconds [start, end) of the file from now on, wrapping inside the stream (no gap,
  // no click, at any tempo, pitch or rate); end <= start plays on without a loop.
  void SetLoop(double startSeconds, double endSeconds);
  // As the TempoStream's: parameters taken where the loop next wraps, a bar of count-in clicks
  // before every pass (nullopt: none) or before the next block, and the wraps made so far
  // (ahead of what is heard by the ring and the device's buffer).
  void SetParametersAtWrap(const StretchParameters& parameters);
  void SetCountIn(std::optional<CountInBeat> beat);
  void CountInNow();
  [[nodiscard]] std::uint64_t WrapsDone() const;

  // Frames the output has taken from the ring so far (for measurements).
  [[nodiscard]] std::uint64_t FramesRendered() const;
  // The output's device went away: nothing more will be heard, and an active playback would
  // never end by itself.
  [[nodiscard]] bool OutputLost() const;
  [[nodiscard]] int SampleRate() const;
  [[nodiscard]] int Channels() const;

 private:
  struct Impl;
  explicit Playback(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::audio
