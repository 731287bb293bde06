#pragma once
// A tempo stream: a decoding stream run through the time-stretcher, which changes tempo, pitch
// and playback rate. Delivers at the file's own sample rate. One owner thread; the setters
// take effect from the next pulled block (a player calls them between blocks).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "audio/decoding_stream.h"
#include "audio/pcm_source.h"

namespace vt::audio {

// Peaks of one level reading, 0 to 32767 each; a mono stream gives the same value twice.
struct LevelReading {
  int Left = 0;
  int Right = 0;
};

class TempoStream final : public PcmSource {
 public:
  // Takes the decoding stream over; null when the time-stretcher cannot handle its format
  // (more than 16 channels, or more than 192 kHz).
  [[nodiscard]] static std::unique_ptr<TempoStream> Create(std::unique_ptr<DecodingStream> source);
  ~TempoStream() override;
  TempoStream(const TempoStream&) = delete;
  TempoStream& operator=(const TempoStream&) = delete;

  // Tempo change in percent, -95 to +5000 (0 = unchanged); values outside are ignored.
  void SetTempo(double percent);
  // Pitch change in semitones, -60 to +60 (0 = unchanged); values outside are ignored.
  void SetPitch(double semitones);
  // Playback rate as the sample frequency in Hz the file is played at (its own rate =
  // unchanged): changes tempo and pitch together. The output stays at the file's own rate.
  // Values outside 1/20 to 20 times the file's rate are ignored.
  void SetRate(double hz);
  // Fade the sound out and in again around a live change of pitch or rate (about 5 ms each
  // way), so that the change does not click.
  void SetPreventClick(bool on);
  // Time-stretch settings in milliseconds: sequence length (0 = automatic, up to 500), seek
  // window (0 = automatic, up to 500), overlap (0 to 100). Out-of-range values are ignored.
  void SetSequenceMs(int ms);
  void SetSeekWindowMs(int ms);
  void SetOverlapMs(int ms);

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

  [[nodiscard]] const DecodingStream& Source() const;

 private:
  struct Impl;
  explicit TempoStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::audio
