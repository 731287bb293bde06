// The A-B loop heard for real: the preview panel with its practice tools over a tone sweep, a
// loop of 1.00 s selected as a drag on the overview selects it, played into the sound route and
// recorded from it. Every figure comes from the recording, not from timers: where each pass
// begins (the sweep falls from B's tone back to A's), how long it lasts, how alike successive
// passes are, and the largest step at each wrap against the signal's own.
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_output.h"
#include "core/speed_scale.h"
#include "tests/support/sound_test_route.h"
#include "tests/ui/panel_fixture.h"
#include "ui/practice_panel.h"

namespace vt::ui::testing {
namespace {

using namespace std::chrono_literals;
using test::SoundRoute;

constexpr int kRate = 44100;
constexpr double kFileSeconds = 4.0;
constexpr double kA = 1.0;  // the loop in seconds of the file: exactly 1.00 s
constexpr double kB = 2.0;

// The sweep's tone at second t of the file: 300 Hz rising evenly to 1200 Hz at its end.
double SweepHz(double t) { return 300 + 900 * t / kFileSeconds; }

// The sweep, stereo, half of full scale. Its phase puts A on a trough and B on a crest, so that
// a wrap without a crossfade would step by the whole swing: the step measure cannot miss it.
std::vector<std::int16_t> Sweep() {
  const auto frames = std::size_t(kFileSeconds * kRate);
  std::vector<std::int16_t> out(frames * 2);
  for (std::size_t f = 0; f < frames; ++f) {
    const double t = double(f) / kRate;
    const double cycles = 300 * t + 900 * t * t / (2 * kFileSeconds);
    out[f * 2] = out[f * 2 + 1] = std::int16_t(std::lrint(16383 * std::cos(2 * std::numbers::pi * cycles)));
  }
  return out;
}

std::vector<double> Channel0(const std::vector<std::int16_t>& pcm) {
  std::vector<double> x(pcm.size() / 2);
  for (std::size_t f = 0; f < x.size(); ++f) x[f] = pcm[f * 2];
  return x;
}

// The best normalised cross-correlation of x[a, a + length) with x[b + lag, b + lag + length)
// over lags of up to maxLag frames either way; lag gets the best one.
double BestCorrelation(const std::vector<double>& x, std::size_t a, std::size_t b, std::size_t length, int maxLag,
                       int* lag = nullptr) {
  double sxx = 0;
  for (std::size_t i = 0; i < length; ++i) sxx += x[a + i] * x[a + i];
  const std::size_t first = b - std::size_t(maxLag);
  double syy = 0;  // of the window at the lag, slid along
  for (std::size_t i = 0; i < length; ++i) syy += x[first + i] * x[first + i];
  double best = -2;
  for (int l = -maxLag; l <= maxLag; ++l) {
    const std::size_t at = std::size_t(std::int64_t(b) + l);
    if (l > -maxLag) syy += x[at + length - 1] * x[at + length - 1] - x[at - 1] * x[at - 1];
    double sxy = 0;
    for (std::size_t i = 0; i < length; ++i) sxy += x[a + i] * x[at + i];
    const double r = sxy / std::sqrt(sxx * std::max(syy, 1.0));
    if (r > best) {
      best = r;
      if (lag) *lag = l;
    }
  }
  return best;
}

// The same in pieces, each at its own best lag, averaged.
double PiecewiseCorrelation(const std::vector<double>& x, std::size_t a, std::size_t b, std::size_t length,
                            std::size_t piece, int maxLag) {
  double sum = 0;
  int pieces = 0;
  for (std::size_t at = 0; at + piece <= length; at += piece, ++pieces) {
    sum += BestCorrelation(x, a + at, b + at, piece, maxLag);
  }
  return sum / pieces;
}

double LargestStep(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double largest = 0;
  for (std::size_t i = from + 1; i < std::min(to, x.size()); ++i) largest = std::max(largest, std::abs(x[i] - x[i - 1]));
  return largest;
}

// The same outside the windows of half frames either way around the holes (in order).
double LargestStepOutside(const std::vector<double>& x, std::size_t from, std::size_t to,
                          const std::vector<std::size_t>& holes, std::size_t half) {
  double largest = 0;
  std::size_t at = from;
  for (std::size_t hole : holes) {
    if (hole + half <= at || hole >= to + half) continue;
    largest = std::max(largest, LargestStep(x, at, std::min(to, hole - half)));
    at = hole + half;
  }
  return std::max(largest, LargestStep(x, at, to));
}

struct LoopCase {
  const char* label;
  double tempoPercent;
  double pitchSemitones;
  // Passes compared in pieces of this length, each at its own best lag within pieceLagMs of the
  // passes' alignment; 0: as a whole. Without a time-stretcher every pass holds the very same
  // samples. A stretcher cuts its segments a little differently on every pass (a loop is no
  // whole number of its hops) and may place each anywhere in its seek window (about 24 ms,
  // automatic, at this tempo): the same stretch, a few milliseconds off here and there.
  double pieceMs;
  double pieceLagMs;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.label; }

// Where the wraps are, in frames of the recording, and what was recorded.
struct Recording {
  std::vector<std::int16_t> Pcm;
  std::vector<std::size_t> Wraps;
};

class LoopSoundTest : public PanelFixture, public ::testing::WithParamInterface<LoopCase> {
 protected:
  void SetUp() override {
    QString why;
    m_route = test::OpenTestSoundRoute(why);
    ASSERT_TRUE(m_route) << why.toStdString();
    MakePanel([] { return audio::CreateSdlAudioOutput(); });
    m_practice = new PracticePanel(m_state, Preview(), &Preview());
  }
  void TearDown() override { m_panel.reset(); }
  static std::size_t Ms(double ms) { return std::size_t(std::lround(ms * kRate / 1000.0)); }

  // Frames [from, to) of channel 0 carry no gap of silence (a busy machine's underrun).
  static bool Clean(const Recording& r, std::size_t from, std::size_t to) {
    return test::CountDropouts(r.Pcm, 2, from, to, Ms(1)) == 0;
  }
  // Successive passes i, i + 1 (from wrap i to i + 2) recorded without a gap.
  static int CleanPairs(const Recording& r, std::size_t wraps) {
    int pairs = 0;
    for (std::size_t i = 0; i + 2 < wraps; ++i) pairs += Clean(r, r.Wraps[i], r.Wraps[i + 2] + kWrapHalf);
    return pairs;
  }

  // Records until three pairs of successive passes came without a gap (at most twelve wraps, or
  // a minute of a stalled machine). A wrap is where the sweep falls from B's tone to A's: the
  // first frame below the loop's middle tone after it was above.
  Recording RecordPasses(double midHz) {
    Recording r;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      QTest::qWait(200);
      r.Pcm = m_route->Captured();
      for (;;) {
        const std::uint64_t at = r.Wraps.empty() ? 0 : r.Wraps.back();
        const auto up = test::FindToneChange(r.Pcm, 2, kRate, at, midHz, true);
        if (!up) break;
        const auto down = test::FindToneChange(r.Pcm, 2, kRate, *up, midHz, false);
        if (!down) break;
        r.Wraps.push_back(std::size_t(*down));
      }
      // The last wrap's window must have been recorded whole.
      std::size_t usable = r.Wraps.size();
      while (usable > 0 && r.Wraps[usable - 1] + kWrapHalf > r.Pcm.size() / 2) --usable;
      if (CleanPairs(r, usable) >= 3 || usable >= 12) {
        r.Wraps.resize(usable);
        break;
      }
    }
    m_route->StopCapture();
    return r;
  }

  // The wraps' window either way: the coarse place of a wrap (the tone is told in windows of
  // 10 ms) and, with a stretcher, the segments that carry the crossfade lie within it.
  static constexpr std::size_t kWrapHalf = kRate / 20;  // 50 ms

  std::unique_ptr<SoundRoute> m_route;
  PracticePanel* m_practice = nullptr;
};

TEST_P(LoopSoundTest, ALoopOfOneSecondPlaysTheSameStretchAgainAndWrapsWithoutAStep) {
  const LoopCase& c = GetParam();
  const std::string route = m_route->Name().toStdString();
  const QString path = m_dir.filePath(QStringLiteral("sweep.wav"));
  const std::vector<std::int16_t> sweep = Sweep();
  ASSERT_TRUE(audio::testing::WriteTestWav(path, kRate, 2, sweep));
  m_list.AddItemsToFileList({path});
  SelectOnly(m_list.Count() - 1);
  ASSERT_TRUE(WaitFor([&] { return m_practice->OverviewFile() == path; }));
  Slider("trbTempoScaling")->setValue(core::ValueToPosition(core::kTempoScale, c.tempoPercent));
  Slider("trbPitchShifting")->setValue(core::ValueToPosition(core::kPitchScale, c.pitchSemitones));
  const double pitch = std::pow(2.0, c.pitchSemitones / 12);
  const double filePerHeard = 1 + c.tempoPercent / 100;  // seconds of the file in a second heard

  ASSERT_TRUE(m_route->StartCapture());
  Child<QPushButton>("btPlayPause")->click();
  ASSERT_EQ(Preview().PlayButtonState(), PreviewPanel::ButtonState::Playing);
  // Selected while playing, before A, as a drag on the overview does.
  ASSERT_TRUE(WaitFor([&] { return Preview().PositionSeconds() > 0.2; }, 20000));
  m_practice->SelectLoop(kA, kB);
  ASSERT_TRUE(m_practice->Loop().On);
  EXPECT_EQ(Text("laLoop"), QStringLiteral("A 0:01.0  B 0:02.0"));

  const Recording r = RecordPasses(SweepHz((kA + kB) / 2) * pitch);
  ASSERT_GE(CleanPairs(r, r.Wraps.size()), 3) << r.Wraps.size() << " wraps heard";
  const std::vector<double> x = Channel0(r.Pcm);

  // Successive passes: aligned as wholes within 40 ms (the wraps' coarse places), which gives
  // the pass's length; then compared as the case says.
  const double expectedFrames = (kB - kA) * kRate / filePerHeard;
  const double pieceLag = double(Ms(c.pieceLagMs));
  std::string correlations;
  double longest = 0, shortest = 1e9;
  int pairs = 0;
  for (std::size_t i = 0; i + 2 < r.Wraps.size(); ++i) {
    const std::size_t a = r.Wraps[i], b = r.Wraps[i + 1], next = r.Wraps[i + 2];
    if (!Clean(r, a, next + kWrapHalf)) continue;
    ++pairs;
    // Away from the wraps, whose windows are measured below.
    const std::size_t length = std::min(b - a, next - b) - 2 * kWrapHalf;
    int lag = 0;
    const double whole = BestCorrelation(x, a + kWrapHalf, b + kWrapHalf, length, int(Ms(40)), &lag);
    const double frames = double(b - a) + lag;
    longest = std::max(longest, frames);
    shortest = std::min(shortest, frames);
    const std::size_t aligned = std::size_t(std::int64_t(b) + lag) + kWrapHalf;
    const double correlation =
        c.pieceMs > 0 ? PiecewiseCorrelation(x, a + kWrapHalf, aligned, length, Ms(c.pieceMs), int(pieceLag)) : whole;
    EXPECT_GT(correlation, 0.99) << "pass " << i << " against " << i + 1;
    EXPECT_NEAR(frames, expectedFrames, expectedFrames * 0.005) << "pass " << i << " (frames)";
    char text[96];
    std::snprintf(text, sizeof text, " %.4f (whole %.4f)", correlation, whole);
    correlations += text;
    // The stretch of the file between A and B: the sweep's tone 60 ms in and 60 ms before the end.
    const double startHz = test::ToneFrequency(r.Pcm, 2, kRate, a + Ms(50), Ms(20));
    const double endHz = test::ToneFrequency(r.Pcm, 2, kRate, a + std::size_t(frames) - Ms(70), Ms(20));
    EXPECT_NEAR(startHz, SweepHz(kA + 0.06 * filePerHeard) * pitch, 0.03 * startHz) << "pass " << i;
    EXPECT_NEAR(endHz, SweepHz(kB - 0.06 * filePerHeard) * pitch, 0.03 * endHz) << "pass " << i;
  }

  // Each wrap's largest sample-to-sample step against the signal's own largest elsewhere in the
  // passes. The margin: the sweep's steepest stretch, just before B, lies in the windows left
  // out of the own figure (50 ms of the tone rising 225 Hz a second: 1.5 % steeper), a
  // stretcher's overlaps vary the level by a few per cent, and 2 for the 16-bit rounding. A
  // click at a wrap of this sweep steps by up to its whole swing, A's trough to B's crest:
  // many times the bound, so the margin hides none.
  const std::vector<std::size_t>& w = r.Wraps;
  double own = 0;
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    if (Clean(r, w[i], w[i + 1])) own = std::max(own, LargestStepOutside(x, w[i], w[i + 1], w, kWrapHalf));
  }
  const double bound = own * 1.05 + 2;
  const double cut = std::abs(double(sweep[std::size_t(kB * kRate - 1) * 2]) - sweep[std::size_t(kA * kRate) * 2]);
  ASSERT_GT(cut, 4 * bound) << "the sweep would hide a click at the wrap";
  std::string steps;
  int wrapsMeasured = 0;
  for (std::size_t wrap : w) {
    if (!Clean(r, wrap - kWrapHalf, wrap + kWrapHalf)) continue;
    ++wrapsMeasured;
    const double step = LargestStep(x, wrap - kWrapHalf, wrap + kWrapHalf);
    EXPECT_LE(step, bound) << "a click at the wrap at frame " << wrap;
    steps += " " + std::to_string(std::lround(step));
  }
  EXPECT_GE(wrapsMeasured, 3);
  std::printf("[ figures  ] %s, %s: %d pairs of passes, %zu wraps (%zu left out for gaps)\n", c.label, route.c_str(),
              pairs, w.size(), w.size() - std::size_t(wrapsMeasured));
  std::printf("[ figures  ] pass %.0f..%.0f frames = %.4f..%.4f s (a loop of %.2f s of the file: %.4f s)\n", shortest,
              longest, shortest / kRate, longest / kRate, kB - kA, expectedFrames / kRate);
  std::printf("[ figures  ] correlation of successive passes:%s\n", correlations.c_str());
  std::printf("[ figures  ] largest step at the wraps:%s; own %.0f, bound %.0f; a cut would step %.0f\n",
              steps.c_str(), own, bound, cut);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopSoundTest,
                         ::testing::Values(LoopCase{"unchanged", 0, 0, 0, 0},
                                           LoopCase{"tempo_minus30_pitch_plus3", -30, 3, 20, 10}),
                         [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vt::ui::testing
