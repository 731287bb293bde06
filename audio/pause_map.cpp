#include "audio/pause_map.h"

#include <algorithm>
#include <cmath>

namespace vt::audio {

namespace {

// Windows quieter than this never count toward the file's loudness (the absolute gate of the
// loudness standard): a file that is mostly silence still has the level of what it says.
constexpr double kAbsoluteGateDb = -70;

double Db(double meanSquare) { return 10.0 * std::log10(std::max(meanSquare, 1e-20)); }

}  // namespace

std::vector<PauseCut> FindPauseCuts(const std::vector<double>& meanSquares, std::int64_t windowFrames,
                                    int sampleRate, const PauseSettings& settings) {
  std::vector<PauseCut> cuts;
  if (meanSquares.empty() || windowFrames <= 0 || sampleRate <= 0) return cuts;
  double sum = 0;
  std::size_t counted = 0;
  for (const double ms : meanSquares) {
    if (Db(ms) > kAbsoluteGateDb) {
      sum += ms;
      ++counted;
    }
  }
  if (counted == 0) return cuts;  // all silence: nothing to measure a pause against
  const double threshold = Db(sum / double(counted)) + settings.ThresholdDb;
  const auto keep = std::int64_t(std::llround(settings.LongestPauseSeconds * sampleRate));
  const auto fade = std::int64_t(std::llround(kPauseFadeSeconds * sampleRate));
  const std::size_t n = meanSquares.size();
  for (std::size_t i = 0; i < n;) {
    if (Db(meanSquares[i]) >= threshold) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < n && Db(meanSquares[j]) < threshold) ++j;
    const std::int64_t start = std::int64_t(i) * windowFrames;
    const std::int64_t end = std::int64_t(j) * windowFrames;
    // The last window may be short; a pause running to the end is cut as one that is closed.
    if (end - start > keep && keep / 2 >= fade) {
      PauseCut cut{start + keep / 2, end - (keep - keep / 2)};
      if (cut.End > cut.Start) cuts.push_back(cut);
    }
    i = j;
  }
  return cuts;
}

PauseMap::PauseMap(std::vector<PauseCut> cuts, int sampleRate) : m_cuts(std::move(cuts)), m_rate(sampleRate) {
  std::int64_t removed = 0;
  m_removedBefore.reserve(m_cuts.size());
  for (const PauseCut& cut : m_cuts) {
    m_removedBefore.push_back(removed);
    removed += cut.End - cut.Start;
  }
}

std::size_t PauseMap::NextCut(std::int64_t fileFrame) const {
  const auto it = std::upper_bound(m_cuts.begin(), m_cuts.end(), fileFrame,
                                   [](std::int64_t frame, const PauseCut& cut) { return frame < cut.End; });
  return std::size_t(it - m_cuts.begin());
}

std::int64_t PauseMap::ShortenedFrame(std::int64_t fileFrame) const {
  const std::size_t k = NextCut(fileFrame);
  if (k == m_cuts.size()) {
    return m_cuts.empty() ? fileFrame : fileFrame - m_removedBefore.back() - (m_cuts.back().End - m_cuts.back().Start);
  }
  const std::int64_t frame = std::min(fileFrame, m_cuts[k].Start);
  return frame - m_removedBefore[k];
}

std::int64_t PauseMap::FileFrame(std::int64_t shortenedFrame) const {
  // Cut k starts at Start - removedBefore in shortened frames; the last one at or before the
  // frame tells how much was left out ahead of it.
  std::int64_t removed = 0;
  for (std::size_t k = 0; k < m_cuts.size(); ++k) {
    if (m_cuts[k].Start - m_removedBefore[k] > shortenedFrame) break;
    removed = m_removedBefore[k] + (m_cuts[k].End - m_cuts[k].Start);
  }
  return shortenedFrame + removed;
}

double PauseMap::ShortenedSeconds(double fileSeconds) const {
  if (m_cuts.empty() || m_rate <= 0) return fileSeconds;
  const double frame = fileSeconds * m_rate;
  const auto whole = std::int64_t(std::floor(frame));
  return (double(ShortenedFrame(whole)) + (frame - double(whole))) / m_rate;
}

double PauseMap::FileSeconds(double shortenedSeconds) const {
  if (m_cuts.empty() || m_rate <= 0) return shortenedSeconds;
  const double frame = shortenedSeconds * m_rate;
  const auto whole = std::int64_t(std::floor(frame));
  return (double(FileFrame(whole)) + (frame - double(whole))) / m_rate;
}

std::int64_t PauseMap::ShortenedMs(std::int64_t fileMs) const {
  return std::llround(ShortenedSeconds(double(fileMs) / 1000.0) * 1000.0);
}

}  // namespace vt::audio
