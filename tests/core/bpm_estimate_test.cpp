// The tempo estimator over short generated signals of a known tempo, and over sound with no beat.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <ostream>

#include "support/beat_synth.h"
#include "support/test_label.h"

#include "core/bpm_estimate.h"

namespace vt::core {
namespace {

// Each case builds a signal at its own sample rate, runs the estimator once on it, and checks
// either the tempo and its clarity or that no tempo came back.
struct BpmCase {
  const char* label;
  std::function<test::Samples(int rate)> make;
  int rate;
  std::optional<double> bpm;  // none: no steady beat
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of BpmCase.
void PrintTo(const BpmCase& c, std::ostream* os) { *os << c.label; }
class BpmEstimateTest : public testing::TestWithParam<BpmCase> {};
TEST_P(BpmEstimateTest, FindsTheTempoOrNone) {
  const BpmCase& c = GetParam();
  const BpmEstimate estimate = EstimateBpm(c.make(c.rate), c.rate);
  // Stops here on a mismatch, since the checks below dereference both optionals; the message shows
  // a tempo found where none was due.
  ASSERT_EQ(estimate.Bpm.has_value(), c.bpm.has_value()) << estimate.Bpm.value_or(0);
  if (c.bpm) {
    // Within half a beat per minute: 97.3 accepts 96.8 to 97.8, so half or double the tempo fails.
    EXPECT_NEAR(*estimate.Bpm, *c.bpm, 0.5);
    EXPECT_GT(estimate.Clarity, 0.3);
  }
}
// At 120 BPM this spans 40 beats; too_short passes 2 seconds instead, about 4 beats.
constexpr double kSeconds = 20;
INSTANTIATE_TEST_SUITE_P(
    Cases, BpmEstimateTest,
    testing::Values(
        BpmCase{"clicks_90", [](int r) { return test::ClickTrack(90, kSeconds, r); }, 44100, 90.0},
        BpmCase{"clicks_120", [](int r) { return test::ClickTrack(120, kSeconds, r); }, 48000, 120.0},
        BpmCase{"clicks_150", [](int r) { return test::ClickTrack(150, kSeconds, r); }, 44100, 150.0},
        BpmCase{"clicks_off_the_grid", [](int r) { return test::ClickTrack(97.3, kSeconds, r); }, 22050, 97.3},
        BpmCase{"drums_128", [](int r) { return test::DrumPattern(128, kSeconds, r); }, 44100, 128.0},
        BpmCase{"white_noise", [](int r) { return test::WhiteNoise(kSeconds, r); }, 44100, std::nullopt},
        BpmCase{"silence", [](int r) { return test::Silence(kSeconds, r); }, 44100, std::nullopt},
        BpmCase{"too_short", [](int r) { return test::ClickTrack(120, 2, r); }, 44100, std::nullopt}),
    vt::test::LabelOf{});

TEST(BpmEstimateCancelTest, ACancelledEstimateIsEmpty) {
  // Set before the call, over a steady beat, so the signal itself gives no reason for an empty
  // result.
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(EstimateBpm(test::ClickTrack(120, kSeconds, 44100), 44100, &cancel).Bpm);
}

}  // namespace
}  // namespace vt::core
