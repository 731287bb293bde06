#pragma once
// Something that delivers interleaved signed 16-bit PCM in blocks: a decoding stream, a tempo
// stream, a mono mixer. One owner thread; not thread-safe.

#include <cstddef>
#include <cstdint>

namespace vt::audio {

class PcmSource {
 public:
  virtual ~PcmSource() = default;
  [[nodiscard]] virtual int SampleRate() const = 0;  // Hz of the delivered samples
  [[nodiscard]] virtual int Channels() const = 0;
  // Fills up to maxSamples interleaved samples (a multiple of Channels()); returns how many were
  // written. 0 means the stream has ended (or failed in the middle, which counts as its end).
  virtual std::size_t Read(std::int16_t* dst, std::size_t maxSamples) = 0;
  // True until Read() has delivered the last sample.
  [[nodiscard]] virtual bool Active() const = 0;
};

}  // namespace vt::audio
