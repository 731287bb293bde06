#pragma once
// The waveform overview's pure transform: the lowest and highest sample value per column of a
// fixed number of columns over a whole file, from decoded samples. Any thread; no state.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vt::core {

// Sample values as floats of full scale (-1..1, not clipped). A column no sample fell into
// keeps Min > Max (see IsEmpty).
struct PeakRange {
  float Min = 1;
  float Max = -1;
  [[nodiscard]] bool IsEmpty() const { return Min > Max; }
  bool operator==(const PeakRange&) const = default;
};

// The column a frame falls into: frame * columns / totalFrames, the last column for frames
// past the end (a length known only roughly). totalFrames and columns > 0.
[[nodiscard]] std::size_t ColumnOfFrame(std::int64_t frame, std::int64_t totalFrames, std::size_t columns);

// Widens the columns by interleaved samples (all channels together) whose first frame is
// firstFrame of a file of totalFrames frames.
void AccumulatePeaks(std::span<const float> interleaved, int channels, std::int64_t firstFrame,
                     std::int64_t totalFrames, std::span<PeakRange> columns);

// Widens each of into's columns by the same column of from (parts of one file read apart).
void MergePeaks(std::span<const PeakRange> from, std::span<PeakRange> into);

// The same overview with fewer or more columns, for the width a view has: each new column
// spans the old columns it covers (at least one).
[[nodiscard]] std::vector<PeakRange> ResamplePeaks(std::span<const PeakRange> columns, std::size_t count);

}  // namespace vt::core
