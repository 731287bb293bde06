/*
 * Turns interleaved 16-bit PCM of another source into one channel at a chosen rate, using
 * libswresample. Reading is pull-driven: a read copies from a buffer of converted samples and,
 * when that is used up, has the next chunk of the source converted into it. After the source ends,
 * the resampler is flushed until it yields nothing.
 */
#include "audio/mono_mixer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/ffmpeg_handles.h"

namespace vt::audio {

using namespace detail;

namespace {
constexpr std::size_t kChunkFrames = 4096;
}

struct MonoMixer::Impl {
  // Not owned: the source must outlive the mixer.
  PcmSource* Source = nullptr;
  int Frequency = 0;
  SwrPtr Resampler;
  std::vector<std::int16_t> In;
  std::vector<std::int16_t> Out;  // converted, not yet delivered
  std::size_t OutPos = 0;
  // The source's end comes first; Drained follows once the resampler's held samples are out too.
  bool SourceEnded = false;
  bool Drained = false;

  // Converts the next chunk of the source into Out; false once nothing more comes.
  bool Convert() {
    if (Drained) return false;
    const std::size_t channels = std::size_t(Source->Channels());
    std::size_t frames = 0;
    if (!SourceEnded) {
      // Read() counts samples, the resampler counts frames: 8192 stereo samples are 4096 frames.
      frames = Source->Read(In.data(), In.size()) / channels;
      if (frames == 0) SourceEnded = true;
    }
    const int capacity = swr_get_out_samples(Resampler.get(), int(frames)) + 64;
    Out.assign(std::size_t(capacity), 0);
    OutPos = 0;
    auto* out = reinterpret_cast<std::uint8_t*>(Out.data());
    const auto* in = reinterpret_cast<const std::uint8_t*>(In.data());
    // Without input the resampler gives out what its filter still holds.
    const int got = SourceEnded ? swr_convert(Resampler.get(), &out, capacity, nullptr, 0)
                                : swr_convert(Resampler.get(), &out, capacity, &in, int(frames));
    // An empty result before the source's end is no end of stream: Convert() still returns true
    // and the caller asks again.
    Out.resize(std::size_t(std::max(got, 0)));
    if (SourceEnded && got <= 0) Drained = true;
    return !Drained || !Out.empty();
  }
};

MonoMixer::MonoMixer(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
MonoMixer::~MonoMixer() = default;

std::unique_ptr<MonoMixer> MonoMixer::Create(PcmSource& source, int frequencyHz) {
  if (frequencyHz < 1000 || frequencyHz > 768000 || source.Channels() < 1 || source.SampleRate() <= 0) return nullptr;
  AVChannelLayout inLayout;
  av_channel_layout_default(&inLayout, source.Channels());
  AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_MONO;
  SwrContext* raw = nullptr;
  if (swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, frequencyHz, &inLayout, AV_SAMPLE_FMT_S16,
                          source.SampleRate(), 0, nullptr) < 0) {
    av_channel_layout_uninit(&inLayout);
    return nullptr;
  }
  av_channel_layout_uninit(&inLayout);
  // Owned before swr_init(), so that a failed initialisation frees the context.
  SwrPtr resampler(raw);
  // Scale the mix matrix so that no output sample can exceed full scale.
  av_opt_set_double(resampler.get(), "rematrix_maxval", 1.0, 0);
  if (swr_init(resampler.get()) < 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->Source = &source;
  impl->Frequency = frequencyHz;
  impl->Resampler = std::move(resampler);
  impl->In.resize(kChunkFrames * std::size_t(source.Channels()));
  return std::unique_ptr<MonoMixer>(new MonoMixer(std::move(impl)));
}

int MonoMixer::SampleRate() const { return m_impl->Frequency; }

// Stays true after the last sample is taken, until a further Read() finds the resampler empty and
// returns 0.
bool MonoMixer::Active() const { return m_impl->OutPos < m_impl->Out.size() || !m_impl->Drained; }

std::size_t MonoMixer::Read(std::int16_t* dst, std::size_t maxSamples) {
  Impl& d = *m_impl;
  std::size_t written = 0;
  while (written < maxSamples) {
    // Out may still be empty after a successful Convert(); n is then 0 and the loop converts
    // another chunk.
    if (d.OutPos == d.Out.size() && !d.Convert()) break;
    const std::size_t n = std::min(maxSamples - written, d.Out.size() - d.OutPos);
    std::memcpy(dst + written, d.Out.data() + d.OutPos, n * sizeof(std::int16_t));
    d.OutPos += n;
    written += n;
  }
  return written;
}

}  // namespace vt::audio
