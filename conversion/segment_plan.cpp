#include "conversion/segment_plan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vt::conversion {

std::vector<SearchSpan> CutSearchSpans(std::int64_t totalFrames, const SegmentPlanSettings& settings) {
  std::vector<SearchSpan> spans;
  const std::int64_t period = settings.PeriodFrames;
  if (period <= 0) return spans;
  const std::int64_t reach = std::clamp<std::int64_t>(settings.SearchFrames, 0, period / 4);
  const std::int64_t window = std::max<std::int64_t>(1, settings.WindowFrames);
  const std::int64_t half = window / 2;
  for (std::int64_t nominal = period; nominal + period / 2 <= totalFrames; nominal += period) {
    // The windows' middles run from nominal - reach to nominal + reach.
    spans.push_back({nominal, std::max<std::int64_t>(0, nominal - reach - half), nominal + reach + window - half});
  }
  return spans;
}

std::int64_t QuietestCut(const SearchSpan& span, const float* interleaved, std::size_t frames, int channels,
                         const SegmentPlanSettings& settings) {
  const std::int64_t window = std::max<std::int64_t>(1, settings.WindowFrames);
  const std::int64_t hop = std::max<std::int64_t>(1, settings.HopFrames);
  const std::size_t width = std::size_t(channels);
  if (channels < 1 || std::int64_t(frames) < window) return span.Nominal;
  // Prefix sums of the frames' energy make every window's sum two look-ups.
  std::vector<double> energy(frames + 1, 0.0);
  for (std::size_t f = 0; f < frames; ++f) {
    double e = 0;
    for (std::size_t c = 0; c < width; ++c) {
      const double v = interleaved[f * width + c];
      e += v * v;
    }
    energy[f + 1] = energy[f] + e;
  }
  // Windows are placed on a grid from the nominal frame outwards, so that a span that begins
  // at the file's start (clipped) still tests the nominal frame itself.
  const std::int64_t half = window / 2;
  std::int64_t best = span.Nominal;
  double bestEnergy = -1;
  std::int64_t bestDistance = 0;
  const std::int64_t reach = span.End - (window - half) - span.Nominal;
  for (std::int64_t k = -(reach / hop); k <= reach / hop; ++k) {
    const std::int64_t middle = span.Nominal + k * hop;
    const std::int64_t first = middle - half - span.Begin;
    if (first < 0 || first + window > std::int64_t(frames)) continue;
    const double e = energy[std::size_t(first + window)] - energy[std::size_t(first)];
    const std::int64_t distance = k < 0 ? -k : k;
    // A relative margin keeps rounding noise in the sums from choosing between equal windows.
    const bool quieter = bestEnergy < 0 || e < bestEnergy * (1 - 1e-9) - 1e-12;
    const bool equal = !quieter && e <= bestEnergy * (1 + 1e-9) + 1e-12;
    if (quieter || (equal && distance < bestDistance)) {
      best = middle;
      bestEnergy = e;
      bestDistance = distance;
    }
  }
  return best;
}

std::vector<Segment> SegmentsBetween(const std::vector<std::int64_t>& cuts, std::int64_t marginFrames) {
  std::vector<Segment> segments;
  std::int64_t start = 0;
  for (std::size_t i = 0; i <= cuts.size(); ++i) {
    Segment s;
    s.Start = start;
    s.End = i < cuts.size() ? cuts[i] : -1;
    s.ReadFrom = std::max<std::int64_t>(0, start - marginFrames);
    s.ReadTo = i < cuts.size() ? cuts[i] + marginFrames : -1;
    segments.push_back(s);
    if (i < cuts.size()) start = cuts[i];
  }
  return segments;
}

std::int64_t OutputFrameOf(std::int64_t inputFrame, double speed) {
  return std::int64_t(double(inputFrame) / speed + 0.5);
}

Alignment BestAlignment(const std::int16_t* a, const std::int16_t* b, std::size_t overlapFrames, int channels,
                        int maxShift, int lowest, int highest) {
  const std::size_t width = std::size_t(std::max(1, channels));
  const auto mono = [width](const std::int16_t* p, std::size_t frames) {
    std::vector<double> sum(frames, 0.0);
    for (std::size_t f = 0; f < frames; ++f) {
      for (std::size_t c = 0; c < width; ++c) sum[f] += p[f * width + c];
    }
    return sum;
  };
  const std::vector<double> x = mono(a, overlapFrames);
  const std::vector<double> y = mono(b, overlapFrames + 2 * std::size_t(maxShift));
  double xx = 0;
  for (double v : x) xx += v * v;
  lowest = std::max(lowest, -maxShift);
  highest = std::min(highest, maxShift);
  if (highest < lowest) highest = lowest;
  struct Tried {
    int Shift;
    double Xy;
    double Yy;
  };
  std::vector<Tried> tried;
  double scale = 0;
  for (int shift = lowest; shift <= highest; ++shift) {
    const std::size_t from = std::size_t(shift + maxShift);
    double xy = 0;
    double yy = 0;
    for (std::size_t i = 0; i < overlapFrames; ++i) {
      xy += x[i] * y[from + i];
      yy += y[from + i] * y[from + i];
    }
    tried.push_back({shift, xy, yy});
    scale = std::max(scale, std::sqrt(xx * yy));
  }
  // Compared on one scale for all shifts (a shift onto a quieter stretch does not win by being
  // quiet), and the smallest shift among those within kCloseEnough of the best: where the fit
  // hardly differs, the pieces keep their own timing.
  constexpr double kCloseEnough = 0.005;
  // Below this likeness the pieces differ in their waveform (a phase vocoder's phases, noise)
  // more than in their timing, which the stretcher keeps: no shift then, only the fade.
  constexpr double kCoherent = 0.8;
  Alignment best;
  if (scale <= 0) {
    best.Shift = std::clamp(0, lowest, highest);
    return best;
  }
  double top = -2;
  for (const Tried& t : tried) top = std::max(top, t.Xy / scale);
  bool found = false;
  for (const Tried& t : tried) {
    if (t.Xy / scale < top - kCloseEnough) continue;
    if (!found || std::abs(t.Shift) < std::abs(best.Shift)) {
      found = true;
      const double norm = std::sqrt(xx * t.Yy);
      best = {t.Shift, norm > 0 ? t.Xy / norm : 0.0};
    }
  }
  if (best.Likeness < kCoherent) {
    for (const Tried& t : tried) {
      if (t.Shift != std::clamp(0, lowest, highest)) continue;
      const double norm = std::sqrt(xx * t.Yy);
      best = {t.Shift, norm > 0 ? t.Xy / norm : 0.0};
    }
  }
  return best;
}

FadeGains CrossfadeGains(std::size_t i, std::size_t n, double likeness) {
  if (n == 0) return {0, 1};
  const double u = (double(i) + 0.5) / double(n);
  const double out = std::cos(u * std::numbers::pi / 2);
  const double in = std::sin(u * std::numbers::pi / 2);
  const double r = std::clamp(likeness, 0.0, 1.0);
  // The level of out*A + in*B for signals of equal power and correlation r.
  const double level = std::sqrt(out * out + in * in + 2 * r * out * in);
  return {out / level, in / level};
}

}  // namespace vt::conversion
