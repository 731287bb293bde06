#pragma once
// Mixes a source down to one channel at a given sample frequency, with a downmix that cannot
// clip (the channels are averaged, not summed). Reads from a source it does not own: the
// source must outlive the mixer. One owner thread.

#include <cstdint>
#include <memory>

#include "audio/pcm_source.h"

namespace vt::audio {

class MonoMixer final : public PcmSource {
 public:
  // frequencyHz: the output's sample rate, 1000 to 768000. Null when the resampler refuses
  // the formats.
  [[nodiscard]] static std::unique_ptr<MonoMixer> Create(PcmSource& source, int frequencyHz);
  ~MonoMixer() override;
  MonoMixer(const MonoMixer&) = delete;
  MonoMixer& operator=(const MonoMixer&) = delete;

  [[nodiscard]] int SampleRate() const override;
  [[nodiscard]] int Channels() const override { return 1; }
  std::size_t Read(std::int16_t* dst, std::size_t maxSamples) override;
  [[nodiscard]] bool Active() const override;

 private:
  struct Impl;
  explicit MonoMixer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::audio
