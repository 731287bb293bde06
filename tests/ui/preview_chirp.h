#pragma once
// The chirp of the pause/resume sound test and how its recording tells the place in the file:
// the tone rises 100 Hz a second from 200 Hz, so its local frequency is the second of the file.
// A machine too busy to feed the device in time leaves runs of silence in the recording (the
// stream goes on after them where it stopped) and now and then loses a scrap of a period; a
// frequency taken over a window with such a gap in it is far off (a 4.5 ms gap in 40 ms reads
// 0.4 s early), so the place is read from the played frames alone, by the median period.
// Pure functions over interleaved 16-bit PCM; any thread.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <vector>

namespace vt::ui::testing {

// Sample of the chirp at second t of the file.
inline std::int16_t ChirpSample(double t) {
  return std::int16_t(std::lrint(12000 * std::sin(2 * std::numbers::pi * (200 * t + 50 * t * t))));
}
inline double ChirpSecondOfHz(double hz) { return (hz - 200) / 100; }

// Up to count frames of channel 0 next to frame (those before it, or it and those after), in
// their order, leaving out runs of near-silence of minGap frames or more.
inline std::vector<std::int16_t> PlayedFrames(const std::vector<std::int16_t>& pcm, int channels, std::uint64_t frame,
                                              std::uint64_t count, bool before, std::uint64_t minGap) {
  const std::uint64_t frames = pcm.size() / std::size_t(channels);
  std::vector<std::int16_t> played;
  std::vector<std::int16_t> quiet;
  const auto take = [&](std::uint64_t f) {
    const std::int16_t v = pcm[f * std::size_t(channels)];
    if (std::abs(int(v)) <= 64) {
      quiet.push_back(v);
      return;
    }
    if (quiet.size() < minGap) played.insert(played.end(), quiet.begin(), quiet.end());  // a zero crossing
    quiet.clear();
    played.push_back(v);
  };
  if (before) {
    for (std::uint64_t f = std::min(frame, frames); f > 0 && played.size() < count; --f) take(f - 1);
    std::reverse(played.begin(), played.end());
  } else {
    for (std::uint64_t f = frame; f < frames && played.size() < count; ++f) take(f);
  }
  if (played.size() > count) played.erase(before ? played.begin() : played.begin() + std::ptrdiff_t(count),
                                          before ? played.end() - std::ptrdiff_t(count) : played.end());
  return played;
}

// The frequency of the median period between rising zero crossings; 0 with fewer than three.
inline double MedianPeriodHz(const std::vector<std::int16_t>& mono, int rate) {
  std::vector<double> crossings;
  for (std::size_t i = 1; i < mono.size(); ++i) {
    const double a = mono[i - 1];
    const double b = mono[i];
    if (a < 0 && b >= 0) crossings.push_back(double(i - 1) + (-a) / (b - a));
  }
  if (crossings.size() < 4) return 0;
  std::vector<double> periods;
  for (std::size_t i = 1; i < crossings.size(); ++i) periods.push_back(crossings[i] - crossings[i - 1]);
  std::nth_element(periods.begin(), periods.begin() + std::ptrdiff_t(periods.size() / 2), periods.end());
  return rate / periods[periods.size() / 2];
}

struct PauseAndResume {
  double PausedAt = 0;   // second of the file heard last before the pause
  double ResumedAt = 0;  // second of the file heard first after it
};

// pausedAt: a frame inside the pause; the resume is looked for from 300 ms after it. nullopt
// when less than 100 ms were heard after the resume.
inline std::optional<PauseAndResume> MeasurePauseAndResume(const std::vector<std::int16_t>& pcm, int channels, int rate,
                                                           std::uint64_t pausedAt) {
  const auto ms = [rate](double v) { return std::uint64_t(v * rate / 1000.0); };
  const auto at = [&](std::uint64_t f) { return std::abs(int(pcm[f * std::size_t(channels)])); };
  const std::uint64_t frames = pcm.size() / std::size_t(channels);
  std::uint64_t lastLoud = std::min(pausedAt, frames - 1);
  while (lastLoud > 0 && at(lastLoud) < 500) --lastLoud;
  std::uint64_t firstLoud = pausedAt + ms(300);
  while (firstLoud < frames && at(firstLoud) < 500) ++firstLoud;
  if (firstLoud + ms(100) >= frames) return std::nullopt;
  // 50 ms played each side; the 10 ms next to the pause are left out, the 40 ms beyond measured.
  // The median period lies in the middle of those 40 ms: 30 ms of the file from the pause.
  const auto second = [&](std::uint64_t frame, bool before) {
    std::vector<std::int16_t> played = PlayedFrames(pcm, channels, frame, ms(50), before, ms(1));
    if (before) {
      played.resize(played.size() - std::min<std::size_t>(played.size(), ms(10)));
    } else {
      played.erase(played.begin(), played.begin() + std::ptrdiff_t(std::min<std::size_t>(played.size(), ms(10))));
    }
    return ChirpSecondOfHz(MedianPeriodHz(played, rate)) + (before ? 0.03 : -0.03);
  };
  return PauseAndResume{second(lastLoud + 1, true), second(firstLoud, false)};
}

}  // namespace vt::ui::testing
