/*
 * Builds the bar as a silent buffer of equal steps and writes a sine burst over the start of each.
 */
#include "audio/count_in.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt::audio {

namespace {
constexpr double kClickSeconds = 0.030;
constexpr double kFirstHz = 1600;  // the bar's first click
constexpr double kOtherHz = 1000;
constexpr double kLevel = 0.5;
}  // namespace

std::vector<float> CountInBar(const CountInBeat& beat, int rate, int channels) {
  const int clicks = std::clamp(beat.Clicks, 1, 16);
  const double interval = std::clamp(beat.IntervalSeconds, 0.1, 4.0);
  // Rounded once, so all clicks are equally far apart: 0.5 s at 44100 Hz is 22050 frames, and four
  // stereo clicks take 176400 samples.
  const auto step = std::size_t(std::lround(interval * rate));
  const std::size_t ch = std::size_t(std::max(1, channels));
  std::vector<float> bar(step * std::size_t(clicks) * ch, 0.0f);
  // At 44100 Hz a burst is 1323 frames and the shortest step 4410, so bursts don't overlap.
  const auto clickFrames = std::min(step, std::size_t(std::lround(kClickSeconds * rate)));
  for (int c = 0; c < clicks; ++c) {
    const double hz = c == 0 ? kFirstHz : kOtherHz;
    float* at = bar.data() + std::size_t(c) * step * ch;
    for (std::size_t f = 0; f < clickFrames; ++f) {
      // Time restarts with each click, so every burst begins at phase zero.
      const double t = double(f) / rate;
      // A fast rise (no click of its own) and a decay to nothing by the burst's end.
      const double envelope = std::min(1.0, t / 0.001) * (1.0 - double(f) / double(clickFrames));
      const auto v = float(kLevel * envelope * std::sin(2 * std::numbers::pi * hz * t));
      for (std::size_t k = 0; k < ch; ++k) at[f * ch + k] = v;
    }
  }
  return bar;
}

}  // namespace vt::audio
