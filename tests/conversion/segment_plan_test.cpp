#include "conversion/segment_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace vt::conversion {
namespace {

SegmentPlanSettings Settings(std::int64_t period, std::int64_t search, std::int64_t window = 10,
                             std::int64_t hop = 2) {
  return {period, search, window, hop};
}

TEST(CutSearchSpans, OneNearEveryPeriodAndNoShortLastPiece) {
  struct Case {
    std::int64_t Total;
    std::int64_t Period;
    std::int64_t Search;
    std::vector<std::int64_t> Nominals;
  };
  const Case cases[] = {
      {1000, 300, 0, {300, 600}},       // 100 left after 900: too short for a third cut
      {1050, 300, 0, {300, 600, 900}},  // 150 left: exactly half a period
      {299, 300, 0, {}},                // shorter than one period: no cut
      {450, 300, 0, {300}},
      {1000, 0, 0, {}},                 // no period, no cuts
  };
  for (const Case& c : cases) {
    const auto spans = CutSearchSpans(c.Total, Settings(c.Period, c.Search));
    std::vector<std::int64_t> nominals;
    for (const auto& s : spans) nominals.push_back(s.Nominal);
    EXPECT_EQ(nominals, c.Nominals) << c.Total << " / " << c.Period;
  }
}

TEST(CutSearchSpans, ReachAtMostAQuarterPeriodAroundTheWindow) {
  const auto wide = CutSearchSpans(1000, Settings(400, 1000, 10));
  ASSERT_EQ(wide.size(), 2u);
  EXPECT_EQ(wide[0].Begin, 400 - 100 - 5);
  EXPECT_EQ(wide[0].End, 400 + 100 + 5);
  const auto exact = CutSearchSpans(1000, Settings(400, 0, 11));
  EXPECT_EQ(exact[0].Begin, 400 - 5);
  EXPECT_EQ(exact[0].End, 400 + 6);  // one window around the nominal frame
}

// A loud signal with a quiet gap whose middle lies at gapAt, frames from the span's start.
std::vector<float> LoudWithGap(std::size_t frames, int channels, std::int64_t gapAt, std::int64_t gapWidth) {
  std::vector<float> samples(frames * std::size_t(channels));
  for (std::size_t f = 0; f < frames; ++f) {
    const bool quiet = std::int64_t(f) >= gapAt - gapWidth / 2 && std::int64_t(f) < gapAt + gapWidth / 2;
    // Loud at an even energy: every window outside the gap weighs the same.
    const float v = quiet ? 0.001f : (f % 2 != 0 ? 0.8f : -0.8f);
    for (int c = 0; c < channels; ++c) samples[f * std::size_t(channels) + std::size_t(c)] = v;
  }
  return samples;
}

TEST(QuietestCut, FindsTheQuietPlaceOrTheNominalFrame) {
  struct Case {
    const char* What;
    std::int64_t Search;
    std::int64_t GapAt;  // from the nominal frame; 0 = no gap
    int Channels;
    std::int64_t Expected;  // from the nominal frame
  };
  const Case cases[] = {
      {"a gap after the nominal frame", 100, 40, 2, 40},
      {"a gap before it", 100, -60, 1, -60},
      {"a gap out of reach is not taken", 20, 60, 2, 0},
      {"no search: exactly the nominal frame", 0, 40, 2, 0},
  };
  for (const Case& c : cases) {
    const auto settings = Settings(1000, c.Search, 10, 2);
    const auto spans = CutSearchSpans(5000, settings);
    const SearchSpan span = spans.at(1);
    const std::size_t frames = std::size_t(span.End - span.Begin);
    const auto samples = c.GapAt != 0
                             ? LoudWithGap(frames, c.Channels, span.Nominal + c.GapAt - span.Begin, 12)
                             : LoudWithGap(frames, c.Channels, -1000, 0);
    EXPECT_EQ(QuietestCut(span, samples.data(), frames, c.Channels, settings) - span.Nominal, c.Expected) << c.What;
  }
}

TEST(QuietestCut, EvenSilenceTakesTheNominalFrameAndShortReadsAreSafe) {
  const auto settings = Settings(1000, 100, 10, 2);
  const SearchSpan span = CutSearchSpans(5000, settings).at(0);
  const std::vector<float> silence(std::size_t(span.End - span.Begin) * 2, 0.0f);
  EXPECT_EQ(QuietestCut(span, silence.data(), silence.size() / 2, 2, settings), span.Nominal);
  // The file ended inside the span: only the windows read are tried.
  const auto partial = LoudWithGap(60, 1, 21, 12);
  EXPECT_EQ(QuietestCut(span, partial.data(), 60, 1, settings), span.Begin + 21);
  EXPECT_EQ(QuietestCut(span, nullptr, 0, 1, settings), span.Nominal);
}

TEST(SegmentsBetween, PiecesMeetAtTheCutsAndReadAMarginBeyond) {
  const auto pieces = SegmentsBetween({100, 250}, 30);
  ASSERT_EQ(pieces.size(), 3u);
  struct Expected {
    std::int64_t Start, End, ReadFrom, ReadTo;
  };
  const Expected expected[] = {{0, 100, 0, 130}, {100, 250, 70, 280}, {250, -1, 220, -1}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pieces[i].Start, expected[i].Start) << i;
    EXPECT_EQ(pieces[i].End, expected[i].End) << i;
    EXPECT_EQ(pieces[i].ReadFrom, expected[i].ReadFrom) << i;
    EXPECT_EQ(pieces[i].ReadTo, expected[i].ReadTo) << i;
  }
  EXPECT_EQ(SegmentsBetween({}, 30).size(), 1u);
}

std::vector<std::int16_t> Sine(std::size_t frames, int channels, double phase) {
  std::vector<std::int16_t> s(frames * std::size_t(channels));
  for (std::size_t f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c)
      s[f * std::size_t(channels) + std::size_t(c)] =
          std::int16_t(std::lround(12000 * std::sin(2 * std::numbers::pi * (double(f) + phase) / 37.0)));
  }
  return s;
}

TEST(BestAlignment, FindsTheShiftThatLinesTheWavesUp) {
  struct Case {
    double Offset;  // the later piece runs this many frames behind
    int Lowest, Highest;
    int Expected;
  };
  const Case cases[] = {{0, -8, 8, 0}, {3, -8, 8, 3}, {-5, -8, 8, -5}, {3, -8, 1, 1}};
  const int maxShift = 8;
  const std::size_t n = 64;
  for (const Case& c : cases) {
    const auto a = Sine(n, 2, 100);
    // b starts maxShift frames before a's place; its frame maxShift + shift equals a's frame 0.
    const auto b = Sine(n + 2 * maxShift, 2, 100 - maxShift - c.Offset);
    const Alignment got = BestAlignment(a.data(), b.data(), n, 2, maxShift, c.Lowest, c.Highest);
    EXPECT_EQ(got.Shift, c.Expected) << c.Offset;
  }
  // Unrelated pieces (noise against a tone) keep their timing: no shift.
  std::vector<std::int16_t> noise(2 * (n + 2 * maxShift));
  unsigned seed = 1;
  for (auto& v : noise) v = std::int16_t(int((seed = seed * 1103515245u + 12345u) >> 16) % 20000 - 10000);
  const auto tone = Sine(n, 2, 0);
  EXPECT_EQ(BestAlignment(tone.data(), noise.data(), n, 2, maxShift, -8, 8).Shift, 0);
  const std::vector<std::int16_t> quiet(200, 0);
  EXPECT_EQ(BestAlignment(quiet.data(), quiet.data(), 40, 2, 8, -8, 8).Shift, 0);
}

TEST(CrossfadeGains, KeepTheLevelForAlikeAndUnrelatedPieces) {
  const std::size_t n = 16;
  for (std::size_t i = 0; i < n; ++i) {
    const FadeGains alike = CrossfadeGains(i, n, 1.0);
    EXPECT_NEAR(alike.Out + alike.In, 1.0, 1e-12) << i;
    const FadeGains unrelated = CrossfadeGains(i, n, 0.0);
    EXPECT_NEAR(unrelated.Out * unrelated.Out + unrelated.In * unrelated.In, 1.0, 1e-12) << i;
    if (i > 0) {
      EXPECT_GT(unrelated.In, CrossfadeGains(i - 1, n, 0.0).In);
    }
  }
  // Opposed pieces are faded as unrelated ones, not boosted without bound.
  EXPECT_DOUBLE_EQ(CrossfadeGains(3, n, -1.0).In, CrossfadeGains(3, n, 0.0).In);
}

TEST(OutputFrameOf, RoundsTheStretchedPosition) {
  EXPECT_EQ(OutputFrameOf(1000, 1.2), 833);
  EXPECT_EQ(OutputFrameOf(1000, 0.5), 2000);
  EXPECT_EQ(OutputFrameOf(3, 2.0), 2);  // 1.5 rounds up
  EXPECT_EQ(OutputFrameOf(0, 1.2), 0);
}

}  // namespace
}  // namespace vt::conversion
