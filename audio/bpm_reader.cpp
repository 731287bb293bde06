/*
 * Pulls decoded blocks from a DecodingStream by peeking and consuming, averages their channels to
 * mono and passes the collected samples to EstimateBpm.
 */
#include "audio/bpm_reader.h"

#include <algorithm>
#include <vector>

#include "audio/decoding_stream.h"

namespace vt::audio {

core::BpmEstimate ReadBpm(const QString& path, double seconds, const std::atomic<bool>* cancel) {
  auto opened = DecodingStream::Open(path);
  if (!opened) return {};
  DecodingStream& stream = *opened.Value();
  const int rate = stream.SampleRate();
  const int channels = stream.Channels();
  const double length = stream.LengthSeconds();
  if (rate <= 0 || channels <= 0) return {};
  // Centres the stretch: of a 300 s file with 90 s wanted, reading starts at 105 s. A shorter file
  // is read from its start.
  if (length > seconds && !stream.Seek((length - seconds) / 2)) return {};
  const auto wanted = std::size_t(seconds * rate);
  std::vector<float> mono;
  mono.reserve(std::min<std::size_t>(wanted, std::size_t(std::max(0.0, length) * rate) + 1));
  while (mono.size() < wanted) {
    if (cancel && cancel->load(std::memory_order_relaxed)) return {};
    const float* samples = nullptr;
    const std::size_t count = stream.PeekFloat(&samples);
    if (count == 0) break;
    // Cuts the last block to what is still missing, so mono never grows past wanted.
    const std::size_t frames = std::min(count / std::size_t(channels), wanted - mono.size());
    for (std::size_t f = 0; f < frames; ++f) {
      float sum = 0;
      for (int c = 0; c < channels; ++c) sum += samples[f * std::size_t(channels) + std::size_t(c)];
      mono.push_back(sum / float(channels));
    }
    stream.ConsumeFloat(frames * std::size_t(channels));
  }
  // Also reached when the stream ends early; the estimate then rests on fewer samples.
  return core::EstimateBpm(mono, rate, cancel);
}

}  // namespace vt::audio
