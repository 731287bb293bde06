#pragma once
// Which stretches of a file the pause shortening leaves out, found from its levels, and the
// time mapping that follows from them (file time <-> shortened time), so that chapters and the
// preview's position can be carried across. Pure values and functions; any thread.

#include <cstdint>
#include <vector>

namespace vt::audio {

// Frames [Start, End) of the file that are left out.
struct PauseCut {
  std::int64_t Start = 0;
  std::int64_t End = 0;
  friend bool operator==(const PauseCut&, const PauseCut&) = default;
};

struct PauseSettings {
  double LongestPauseSeconds = 0.5;  // pauses longer than this (0.1 to 5 s) are cut to it
  double ThresholdDb = -40;          // quieter than the file's own loudness by this is a pause
  friend bool operator==(const PauseSettings&, const PauseSettings&) = default;
};

// The level windows a pause is found in are this long; the pause kept comes out within about
// two windows of the wanted length.
inline constexpr double kPauseWindowSeconds = 0.005;
// Each cut fades out before it and in after it over this long, so that the join has no step.
inline constexpr double kPauseFadeSeconds = 0.004;

// The cuts for a file of sampleRate Hz whose mean square level (averaged over the channels,
// full scale 1) is given per window of windowFrames frames. The file's own loudness is the mean of
// the windows above -70 dBFS; a run of windows below loudness + ThresholdDb longer than the
// longest pause keeps half of that length at each end and loses its middle. Cuts are sorted,
// apart and at least a fade's length inside their pause.
[[nodiscard]] std::vector<PauseCut> FindPauseCuts(const std::vector<double>& meanSquares, std::int64_t windowFrames,
                                                  int sampleRate, const PauseSettings& settings);

class PauseMap {
 public:
  PauseMap() = default;
  PauseMap(std::vector<PauseCut> cuts, int sampleRate);

  [[nodiscard]] bool Empty() const { return m_cuts.empty(); }
  [[nodiscard]] const std::vector<PauseCut>& Cuts() const { return m_cuts; }
  [[nodiscard]] int SampleRate() const { return m_rate; }

  // The frame of the shortened stream a frame of the file lands on; a frame inside a cut lands
  // where the cut is joined.
  [[nodiscard]] std::int64_t ShortenedFrame(std::int64_t fileFrame) const;
  // The frame of the file a frame of the shortened stream came from.
  [[nodiscard]] std::int64_t FileFrame(std::int64_t shortenedFrame) const;
  // The same in seconds and in milliseconds, for positions and chapters.
  [[nodiscard]] double ShortenedSeconds(double fileSeconds) const;
  [[nodiscard]] double FileSeconds(double shortenedSeconds) const;
  [[nodiscard]] std::int64_t ShortenedMs(std::int64_t fileMs) const;

  // The first cut that ends after fileFrame (Cuts().size() when none does).
  [[nodiscard]] std::size_t NextCut(std::int64_t fileFrame) const;

 private:
  std::vector<PauseCut> m_cuts;
  std::vector<std::int64_t> m_removedBefore;  // frames left out by the cuts before each one
  int m_rate = 0;
};

}  // namespace vt::audio
