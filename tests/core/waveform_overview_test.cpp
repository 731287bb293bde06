/*
 * Checks how audio samples are reduced to one minimum and maximum per display column. The main
 * test feeds the same noise through AccumulatePeaks in parts and uneven blocks, joins the parts
 * with MergePeaks and expects exactly what a simple loop over all frames gives. Further tests
 * cover frames outside the stated length and the resampling of finished columns to another width.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/waveform_overview.h"
#include "tests/support/test_label.h"

namespace vt::core {
namespace {

// The plain definition: each frame's samples widen the column frame * columns / total.
std::vector<PeakRange> Reference(const std::vector<float>& samples, int channels, std::size_t columns) {
  std::vector<PeakRange> out(columns);
  const std::int64_t frames = std::int64_t(samples.size()) / channels;
  for (std::int64_t f = 0; f < frames; ++f) {
    // Multiplying before dividing keeps the precision: frame 150 of 300 over 1024 columns goes to
    // 150 * 1024 / 300 = 512. With fewer frames than columns, the columns that are skipped stay
    // empty.
    PeakRange& c = out[std::size_t(f * std::int64_t(columns) / frames)];
    for (int ch = 0; ch < channels; ++ch) {
      c.Min = std::min(c.Min, samples[std::size_t(f * channels + ch)]);
      c.Max = std::max(c.Max, samples[std::size_t(f * channels + ch)]);
    }
  }
  return out;
}

std::vector<float> Noise(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-1, 1);
  std::vector<float> out(count);
  // The slow sine changes the loudness along the signal, so that neighbouring stretches differ in
  // their peaks. The fixed seed makes each run see the same samples.
  for (std::size_t i = 0; i < count; ++i) out[i] = value(random) * float(std::sin(double(i) * 1e-4) * 0.5 + 0.5);
  return out;
}

struct OverviewCase {
  const char* label;
  int channels;
  std::int64_t frames;
  std::size_t columns;
  // Ascending, without 0 and the total, which the test adds itself: {150} of 300 frames gives the
  // parts 0 to 150 and 150 to 300.
  std::vector<std::int64_t> cuts;  // where the file is read apart (frames)
};

class AccumulatePeaksTest : public testing::TestWithParam<OverviewCase> {};

TEST_P(AccumulatePeaksTest, PartsReadApartAndMergedEqualTheDefinition) {
  const OverviewCase& c = GetParam();
  const std::vector<float> samples = Noise(std::size_t(c.frames * c.channels), 7);
  std::vector<PeakRange> merged(c.columns);
  std::vector<std::int64_t> bounds = c.cuts;
  bounds.insert(bounds.begin(), 0);
  bounds.push_back(c.frames);
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    // Each part fills columns of its own for the whole width. A cut may fall inside a column, and
    // then both parts hold a piece of its range.
    std::vector<PeakRange> part(c.columns);
    // Uneven blocks, as a decoder hands them out.
    for (std::int64_t f = bounds[i]; f < bounds[i + 1];) {
      // Between 1 and 1153 frames, so the loop always advances, and never past the cut: frame 0
      // starts a block of 1, frame 1 a block of up to 1002.
      const std::int64_t n = std::min<std::int64_t>(bounds[i + 1] - f, 1 + (f * 7919) % 1153);
      AccumulatePeaks({samples.data() + f * c.channels, std::size_t(n * c.channels)}, c.channels, f, c.frames, part);
      f += n;
    }
    MergePeaks(part, merged);
  }
  EXPECT_EQ(merged, Reference(samples, c.channels, c.columns));
}

INSTANTIATE_TEST_SUITE_P(Cases, AccumulatePeaksTest,
                         testing::Values(OverviewCase{"mono_whole", 1, 100000, 640, {}},
                                         OverviewCase{"stereo_four_parts", 2, 250001, 1000, {1, 62500, 125000, 190017}},
                                         OverviewCase{"more_columns_than_frames", 2, 300, 1024, {150}},
                                         OverviewCase{"six_channels", 6, 48000, 333, {24000}}),
                         vt::test::LabelOf());

TEST(WaveformOverviewTest, FramesPastTheEndGoToTheLastColumn) {
  EXPECT_EQ(ColumnOfFrame(-5, 100, 10), 0u);
  EXPECT_EQ(ColumnOfFrame(99, 100, 10), 9u);
  EXPECT_EQ(ColumnOfFrame(1000, 100, 10), 9u);
  // An hour at 192 kHz over 65536 columns does not overflow.
  const std::int64_t hour = 3600LL * 192000;
  // The product is about 4.5e13, far more than 32 bits hold.
  EXPECT_EQ(ColumnOfFrame(hour - 1, hour, 65536), 65535u);
  std::vector<PeakRange> columns(4);
  const std::vector<float> tail = {0.5f, -0.25f};
  AccumulatePeaks(tail, 1, 120, 100, columns);
  EXPECT_EQ(columns[3], (PeakRange{-0.25f, 0.5f}));
  EXPECT_TRUE(columns[0].IsEmpty());
}

TEST(WaveformOverviewTest, ResamplingCoversEveryColumnOnce) {
  std::vector<PeakRange> columns;
  for (int i = 0; i < 10; ++i) columns.push_back({-float(i), float(i)});
  const std::vector<PeakRange> halved = ResamplePeaks(columns, 5);
  ASSERT_EQ(halved.size(), 5u);
  // New column i covers the old columns 2i and 2i + 1, and the latter has the wider range.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(halved[std::size_t(i)], (PeakRange{-float(2 * i + 1), float(2 * i + 1)}));
  // Wider than the data: every new column shows the old one under it, none is empty.
  const std::vector<PeakRange> widened = ResamplePeaks(columns, 25);
  for (std::size_t i = 0; i < widened.size(); ++i) {
    EXPECT_EQ(widened[i], columns[i * 10 / 25]) << i;
  }
  EXPECT_TRUE(ResamplePeaks({}, 3)[0].IsEmpty());
}

}  // namespace
}  // namespace vt::core
