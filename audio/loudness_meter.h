#pragma once
// Integrated loudness (LUFS) and true peak (dBTP) of 16-bit PCM, by the EBU R128 / ITU-R
// BS.1770 measurement of libebur128. One owner thread.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace vt::audio {

struct Loudness {
  double IntegratedLufs = 0;  // gated integrated loudness
  double TruePeakDb = 0;      // the largest true peak of any channel, dB relative to full scale
};

class LoudnessMeter {
 public:
  // Null when the library refuses the format (no channels, a rate it cannot filter).
  [[nodiscard]] static std::unique_ptr<LoudnessMeter> Create(int sampleRate, int channels);
  ~LoudnessMeter();
  LoudnessMeter(const LoudnessMeter&) = delete;
  LoudnessMeter& operator=(const LoudnessMeter&) = delete;

  // Interleaved samples, a multiple of the channel count.
  void Add(const std::int16_t* samples, std::size_t count);
  // nullopt for what has no loudness (silence, or shorter than one 400 ms block).
  [[nodiscard]] std::optional<Loudness> Result() const;

 private:
  struct Impl;
  explicit LoudnessMeter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::audio
