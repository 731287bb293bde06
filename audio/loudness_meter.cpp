/*
 * Feeds PCM into one libebur128 state that accumulates over the Add calls, until Result reads
 * loudness and peak from it.
 */
#include "audio/loudness_meter.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>

namespace vt::audio {

namespace {

struct StateDeleter {
  void operator()(ebur128_state* p) const { ebur128_destroy(&p); }
};

}  // namespace

struct LoudnessMeter::Impl {
  std::unique_ptr<ebur128_state, StateDeleter> State;
  unsigned Channels = 0;
};

LoudnessMeter::LoudnessMeter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
LoudnessMeter::~LoudnessMeter() = default;

std::unique_ptr<LoudnessMeter> LoudnessMeter::Create(int sampleRate, int channels) {
  if (sampleRate <= 0 || channels <= 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->Channels = unsigned(channels);
  // Both modes must be requested here, or the matching queries in Result fail.
  impl->State.reset(
      ebur128_init(impl->Channels, static_cast<unsigned long>(sampleRate), EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK));
  if (!impl->State) return nullptr;
  return std::unique_ptr<LoudnessMeter>(new LoudnessMeter(std::move(impl)));
}

// The library counts frames: 9600 stereo samples are 4800. Create has ruled out zero channels.
void LoudnessMeter::Add(const std::int16_t* samples, std::size_t count) {
  (void)ebur128_add_frames_short(m_impl->State.get(), samples, count / m_impl->Channels);
}

std::optional<Loudness> LoudnessMeter::Result() const {
  Loudness result;
  // Silence can succeed with minus infinity, hence the second test.
  if (ebur128_loudness_global(m_impl->State.get(), &result.IntegratedLufs) != EBUR128_SUCCESS ||
      !std::isfinite(result.IntegratedLufs)) {
    return std::nullopt;
  }
  double peak = 0;
  for (unsigned c = 0; c < m_impl->Channels; ++c) {
    double channelPeak = 0;
    if (ebur128_true_peak(m_impl->State.get(), c, &channelPeak) == EBUR128_SUCCESS) peak = std::max(peak, channelPeak);
  }
  // The floor keeps log10 away from zero, so the lowest result is -200 dB; a peak of 0.5 gives
  // about -6.
  result.TruePeakDb = 20.0 * std::log10(std::max(peak, 1e-10));
  return result;
}

}  // namespace vt::audio
