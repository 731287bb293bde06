#pragma once
// A tempo stream: a decoding stream run through the time-stretcher, which changes tempo, pitch
// and playback rate. Delivers at the file's own sample rate. One owner thread; new parameters
// take effect from the next pulled block (a player sets them between blocks).

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "audio/count_in.h"
#include "audio/decoding_stream.h"
#include "audio/pause_map.h"
#include "audio/pcm_source.h"
#include "audio/stretch_parameters.h"
#include "core/result.h"

namespace vt::audio {

// Peaks of one level reading, 0 to 32767 each; a mono stream gives the same value twice.
struct LevelReading {
  int Left = 0;   // channel 0
  int Right = 0;  // channel 1
  int Peak = 0;   // the loudest of every channel
};

// The peaks of count interleaved samples of channels each.
[[nodiscard]] LevelReading LevelOf(const std::int16_t* samples, std::size_t count, std::size_t channels);
// How many interleaved samples one ReadLevel() reads: 20 ms of audio.
[[nodiscard]] std::size_t LevelBlockSamples(int rate, std::size_t channels);

class TempoStream final : public PcmSource {
 public:
  // Takes the decoding stream over; null when the time-stretcher cannot handle its format
  // (16 channels or more, or more than 192 kHz).
  [[nodiscard]] static std::unique_ptr<TempoStream> Create(std::unique_ptr<DecodingStream> source);
  // Whether Create() takes the stream's format; the reason of a refusal is a warning naming
  // the file at path.
  [[nodiscard]] static core::Result<void> Accepts(const DecodingStream& source, const QString& path);
  ~TempoStream() override;
  TempoStream(const TempoStream&) = delete;
  TempoStream& operator=(const TempoStream&) = delete;

  // Takes effect from the next pulled block. A value outside what the stretcher can take
  // (see StretchParameters) is ignored and the previous one kept. With tempo, pitch and rate
  // unchanged the samples are delivered untouched.
  void SetParameters(const StretchParameters& parameters);
  [[nodiscard]] const StretchParameters& Parameters() const;
  // Input frames per output frame under the parameters set (brought into effect now): n frames
  // of the file become n / InputPerOutput() frames, halves up. 1 when nothing is changed.
  [[nodiscard]] double InputPerOutput();
  // Whether the samples go round the stretcher untouched (tempo, pitch and rate unchanged).
  [[nodiscard]] bool Untouched();

  [[nodiscard]] int SampleRate() const override;  // the file's own rate
  [[nodiscard]] int Channels() const override;
  // Pulls the next block; the flushed tail of the time-stretcher is part of the last block.
  std::size_t Read(std::int16_t* dst, std::size_t maxSamples) override;
  [[nodiscard]] bool Active() const override;

  // Consumes the next stretch of about 20 ms and gives its peaks; nullopt once nothing is left.
  std::optional<LevelReading> ReadLevel();

  // Called on every block Read() delivers, in place, before it is handed out (normalising).
  // Samples are interleaved; the count is in samples, not frames. Runs on the owner thread.
  void SetProcessHook(std::function<void(std::int16_t* samples, std::size_t count)> hook);

  // Position and length in seconds of the file (not of the changed output).
  [[nodiscard]] double PositionSeconds() const;
  [[nodiscard]] double LengthSeconds() const;
  // Continues from that second of the file; Seek(0) starts a second pass with the same samples.
  bool Seek(double seconds);

  // Leaves these pauses of the file out before stretching (an empty map: none), from the next
  // samples taken from the file on; positions and Seek() stay in the file's own time.
  void SetPauseMap(PauseMap map);

  [[nodiscard]] const DecodingStream& Source() const;
  // A loop over these frames of the file, as DecodingStream::SetLoop(); the stretcher sees one
  // unbroken stream across the wrap. Any thread.
  void SetLoop(std::int64_t startFrame, std::int64_t endFrame);

  // Parameters that take effect where the loop next wraps: the pass that follows is made with
  // them from its first frame. A later call replaces one not yet taken. Any thread.
  void SetParametersAtWrap(const StretchParameters& parameters);
  // With a beat, every pass of the loop is preceded by one bar of its clicks (the sound before
  // the wrap plays out first); nullopt turns that off. Any thread.
  void SetCountIn(std::optional<CountInBeat> beat);
  // One bar of clicks before the next block, as before a pass (a start at the loop's start).
  // Any thread.
  void CountInNow();
  // How often the loop has wrapped in what was produced so far. Any thread.
  [[nodiscard]] std::uint64_t WrapsDone() const;

 private:
  struct Impl;
  explicit TempoStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::audio
