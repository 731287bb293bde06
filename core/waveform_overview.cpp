/*
 * Reduces sample frames to one low and one high per column. AccumulatePeaks widens the columns
 * block by block, MergePeaks joins columns filled separately, and ResamplePeaks fits the result to
 * another width. Ranges are only ever widened, so blocks may come in any order, but the columns
 * must start out empty.
 */
#include "core/waveform_overview.h"

#include <algorithm>

namespace vt::core {

std::size_t ColumnOfFrame(std::int64_t frame, std::int64_t totalFrames, std::size_t columns) {
  if (frame <= 0) return 0;
  if (frame >= totalFrames) return columns - 1;
  // An hour at 192 kHz times 65536 columns stays far below 2^63.
  const auto column = static_cast<std::size_t>((std::int64_t(frame) * std::int64_t(columns)) / totalFrames);
  return std::min(column, columns - 1);
}

void AccumulatePeaks(std::span<const float> interleaved, int channels, std::int64_t firstFrame,
                     std::int64_t totalFrames, std::span<PeakRange> columns) {
  if (channels <= 0 || columns.empty() || totalFrames <= 0) return;
  const std::size_t ch = std::size_t(channels);
  // The division drops an incomplete frame at the end of the block.
  const std::size_t frames = interleaved.size() / ch;
  std::size_t i = 0;
  while (i < frames) {
    const std::int64_t frame = firstFrame + std::int64_t(i);
    const std::size_t column = ColumnOfFrame(frame, totalFrames, columns.size());
    // The frames up to the next column's first one go into this column in one tight loop.
    std::size_t runEnd = frames;
    if (column + 1 < columns.size()) {
      // Rounds up to the first frame ColumnOfFrame puts in the next column: with 10 frames in 4
      // columns, column 1 starts at (10 + 3) / 4 = 3, and frame 3 gives 12 / 10 = 1.
      const auto next = std::int64_t((std::int64_t(column + 1) * totalFrames + std::int64_t(columns.size()) - 1) /
                                     std::int64_t(columns.size()));
      // The lower bound i + 1 makes each pass advance; the upper one keeps the run inside this
      // block.
      runEnd = std::size_t(std::clamp<std::int64_t>(next - firstFrame, std::int64_t(i) + 1, std::int64_t(frames)));
    }
    float lo = columns[column].Min;
    float hi = columns[column].Max;
    for (const float* p = interleaved.data() + i * ch, *end = interleaved.data() + runEnd * ch; p < end; ++p) {
      lo = std::min(lo, *p);
      hi = std::max(hi, *p);
    }
    columns[column].Min = lo;
    columns[column].Max = hi;
    i = runEnd;
  }
}

void MergePeaks(std::span<const PeakRange> from, std::span<PeakRange> into) {
  const std::size_t n = std::min(from.size(), into.size());
  for (std::size_t i = 0; i < n; ++i) {
    into[i].Min = std::min(into[i].Min, from[i].Min);
    into[i].Max = std::max(into[i].Max, from[i].Max);
  }
}

std::vector<PeakRange> ResamplePeaks(std::span<const PeakRange> columns, std::size_t count) {
  std::vector<PeakRange> out(count);
  if (columns.empty() || count == 0) return out;
  const std::size_t n = columns.size();
  for (std::size_t c = 0; c < count; ++c) {
    const std::size_t first = c * n / count;
    // When widening, both bounds can coincide, so first + 1 secures one source column: 2 columns
    // into 4 read 0, 0, 1, 1.
    const std::size_t last = std::max(first + 1, (c + 1) * n / count);
    for (std::size_t i = first; i < std::min(last, n); ++i) {
      out[c].Min = std::min(out[c].Min, columns[i].Min);
      out[c].Max = std::max(out[c].Max, columns[i].Max);
    }
  }
  return out;
}

}  // namespace vt::core
