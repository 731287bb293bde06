/*
 * Finds the pauses of a stream and skips them while it is read. ScanPauses() reduces the samples
 * to one mean square per window, from which FindPauseCuts() makes the cuts. Peek() looks up the
 * current frame in such a map, consumes what lies inside a cut and shows the rest.
 */
#include "audio/pause_shortener.h"

#include <algorithm>
#include <cmath>

namespace vt::audio {

std::size_t PauseShortener::Peek(const float** samples) {
  const std::size_t channels = std::size_t(m_source.Channels());
  for (;;) {
    const float* decoded = nullptr;
    const std::size_t available = m_source.PeekFloat(&decoded);
    if (available == 0 || m_map.Empty()) {
      *samples = decoded;
      return available;
    }
    const int rate = m_source.SampleRate();
    // Rounded, since a position in seconds may fall just below the whole frame it stands for.
    const std::int64_t frame = std::llround(m_source.PositionSeconds() * rate);
    const std::vector<PauseCut>& cuts = m_map.Cuts();
    const std::size_t k = m_map.NextCut(frame);
    auto frames = std::int64_t(available / channels);
    // Inside a cut: drop the block up to the cut's end and look again, as a cut may span several
    // blocks.
    if (k < cuts.size() && frame >= cuts[k].Start) {
      m_source.ConsumeFloat(std::size_t(std::min(frames, cuts[k].End - frame)) * channels);
      continue;
    }
    if (k < cuts.size()) frames = std::min(frames, cuts[k].Start - frame);
    const auto fade = std::int64_t(std::llround(kPauseFadeSeconds * rate));
    const std::int64_t fadeOutFrom = k < cuts.size() ? cuts[k].Start - fade : INT64_MAX;
    const std::int64_t fadeInTo = k > 0 ? cuts[k - 1].End + fade : INT64_MIN;
    const std::int64_t last = frame + frames;
    if (last <= fadeOutFrom && frame >= fadeInTo) {
      *samples = decoded;
      return std::size_t(frames) * channels;
    }
    m_faded.assign(decoded, decoded + std::size_t(frames) * channels);
    for (std::int64_t f = frame; f < last; ++f) {
      float gain = 1.0f;
      // Half-frame offsets keep both ramps symmetric: with a fade of 4 frames, the last four
      // before a cut get 0.875, 0.625, 0.375, 0.125, and the first four after it the reverse.
      // Where both ramps overlap, the lower gain wins.
      if (f >= fadeOutFrom) gain = float((double(cuts[k].Start - f) - 0.5) / double(fade));
      if (f < fadeInTo) gain = std::min(gain, float((double(f - cuts[k - 1].End) + 0.5) / double(fade)));
      float* at = m_faded.data() + std::size_t(f - frame) * channels;
      for (std::size_t c = 0; c < channels; ++c) at[c] *= gain;
    }
    *samples = m_faded.data();
    return m_faded.size();
  }
}

PauseMap ScanPauses(DecodingStream& stream, const PauseSettings& settings, const std::function<bool()>& cancelled) {
  const int rate = stream.SampleRate();
  const std::size_t channels = std::size_t(stream.Channels());
  const auto windowFrames = std::max<std::int64_t>(1, std::llround(kPauseWindowSeconds * rate));
  std::vector<double> meanSquares;
  double sum = 0;
  std::int64_t inWindow = 0;
  const float* samples = nullptr;
  for (std::size_t n = stream.PeekFloat(&samples); n > 0; n = stream.PeekFloat(&samples)) {
    const std::size_t frames = n / channels;
    for (std::size_t f = 0; f < frames; ++f) {
      for (std::size_t c = 0; c < channels; ++c) sum += double(samples[f * channels + c]) * samples[f * channels + c];
      // Windows run on across decoded blocks, so sum and inWindow outlive the block loop.
      if (++inWindow == windowFrames) {
        meanSquares.push_back(sum / double(windowFrames * std::int64_t(channels)));
        sum = 0;
        inWindow = 0;
      }
    }
    stream.ConsumeFloat(frames * channels);
    // Leaves the stream where the scan stopped, without the seek back.
    if (cancelled && cancelled()) return {};
  }
  // The last, partial window is divided by its own length, or it would seem quieter than it is.
  if (inWindow > 0) meanSquares.push_back(sum / double(inWindow * std::int64_t(channels)));
  if (!stream.Seek(0)) return {};
  return PauseMap(FindPauseCuts(meanSquares, windowFrames, rate, settings), rate);
}

}  // namespace vt::audio
