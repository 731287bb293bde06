#pragma once
// Where a long file is cut so that its pieces can be stretched on several workers at once, and
// how the stretched pieces are laid back together. The cuts come from the file's content alone
// (the quietest short window near every period), never from the number of workers, so that the
// output is the same for any job count. Pure functions; any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vt::conversion {

// All in frames of the source file.
struct SegmentPlanSettings {
  std::int64_t PeriodFrames = 0;  // a cut is looked for near every multiple of this
  std::int64_t SearchFrames = 0;  // up to this far either side of the multiple; 0 = cut exactly there
  std::int64_t WindowFrames = 1;  // the loudness window whose quietest place is the cut (about 50 ms)
  std::int64_t HopFrames = 1;     // the step of that window along the search span
};

// Frames [Begin, End) of the file to read for one cut's search.
struct SearchSpan {
  std::int64_t Nominal = 0;  // the multiple of the period the cut belongs to
  std::int64_t Begin = 0;
  std::int64_t End = 0;
};

// The search of every cut of a file of totalFrames: one near each multiple of the period,
// leaving no piece shorter than half a period (the last one takes the remainder). The search
// reaches at most a quarter period either side, so that the cuts keep their order.
[[nodiscard]] std::vector<SearchSpan> CutSearchSpans(std::int64_t totalFrames, const SegmentPlanSettings& settings);

// The cut within a span, given the span's samples (interleaved, channels per frame, from
// span.Begin; fewer frames than the span where the file ends sooner): the middle of the
// window of the least energy, the nearest to the nominal frame among equals. Nominal itself
// when nothing was read.
[[nodiscard]] std::int64_t QuietestCut(const SearchSpan& span, const float* interleaved, std::size_t frames,
                                       int channels, const SegmentPlanSettings& settings);

// One piece as a worker stretches it: it owns the file's frames [Start, End) (End < 0 = to the
// file's end) and reads [ReadFrom, ReadTo) (ReadTo < 0 = to the end), a margin more on each side
// so that the stretcher has settled where neighbours meet.
struct Segment {
  std::int64_t Start = 0;
  std::int64_t End = -1;
  std::int64_t ReadFrom = 0;
  std::int64_t ReadTo = -1;
};

// The pieces between consecutive cuts (in order), each read marginFrames beyond its cuts.
[[nodiscard]] std::vector<Segment> SegmentsBetween(const std::vector<std::int64_t>& cuts, std::int64_t marginFrames);

// The output frame at which the input frame lands under speed input frames per output frame:
// frame / speed, halves up, the rule by which one pass counts its output. The same for every
// piece, so that their outputs share one timeline and the whole has one pass's length.
[[nodiscard]] std::int64_t OutputFrameOf(std::int64_t inputFrame, double speed);

// Joining two stretched pieces: the shift of the later one (within -maxShift..maxShift, and
// within the allowed range lowest..highest) at which its frames a[i] and b[i + shift] agree best
// over the overlap (cross-correlation of the sum of channels; the smallest shift among nearly
// equal fits; none where the pieces are not alike at any shift), and how alike they are there.
struct Alignment {
  int Shift = 0;
  double Likeness = 0;  // -1..1; 0 for silence
};
// a: overlapFrames frames of the earlier piece; b: the later piece from maxShift frames before
// the same place, overlapFrames + 2 * maxShift frames. Both interleaved.
[[nodiscard]] Alignment BestAlignment(const std::int16_t* a, const std::int16_t* b, std::size_t overlapFrames,
                                      int channels, int maxShift, int lowest, int highest);

// Gains of the earlier and the later piece at frame i of an overlap of n frames: an
// equal-power fade, scaled so that two pieces of the given likeness keep their level (for
// alike pieces it adds up to one, for unrelated ones the powers add up to one).
struct FadeGains {
  double Out = 1;
  double In = 0;
};
[[nodiscard]] FadeGains CrossfadeGains(std::size_t i, std::size_t n, double likeness);

}  // namespace vt::conversion
