// The A-B loop heard for real: the preview panel with its practice tools over a tone sweep, a
// loop of 1.00 s selected on the practice panel (as a drag on the overview does) or one set
// with Set A and Set B as it plays, played into the sound route and recorded from it. Every figure comes from the recording, not from
// timers: where each pass begins (the sweep falls from B's tone back to A's), how long it
// lasts, how alike successive passes are, and the largest step at each wrap against the
// signal's own; the position heard meanwhile stays in the loop.
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "core/speed_scale.h"
#include "tests/ui/sound_panel_fixture.h"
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

// The same in pieces, each at its own best lag, averaged; pieces with a frame of holes in them
// (in either stretch) are left out.
double PiecewiseCorrelation(const std::vector<double>& x, std::size_t a, std::size_t b, std::size_t length,
                            std::size_t piece, int maxLag, const std::vector<std::size_t>& holes) {
  const auto holed = [&](std::size_t from) {
    return std::any_of(holes.begin(), holes.end(), [&](std::size_t h) {
      return h + std::size_t(maxLag) >= from && h < from + piece + std::size_t(maxLag);
    });
  };
  double sum = 0;
  int pieces = 0;
  for (std::size_t at = 0; at + piece <= length; at += piece) {
    if (holed(a + at) || holed(b + at)) continue;
    sum += BestCorrelation(x, a + at, b + at, piece, maxLag);
    ++pieces;
  }
  return pieces > 0 ? sum / pieces : 0;
}

double LargestStep(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double largest = 0;
  for (std::size_t i = from + 1; i < std::min(to, x.size()); ++i) {
    largest = std::max(largest, std::abs(x[i] - x[i - 1]));
  }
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
  // Set A and Set B clicked as the position heard passes 1 s and 2 s, as a user does, instead
  // of the exact loop: the loop is then what was heard at the clicks.
  bool byButtons = false;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.label; }

// What was played: the recording without the gaps that a busy machine leaves in it where the
// output had nothing ready in time (runs of digital silence of kGapFrames or more, which the
// sweep never holds: it crosses zero in less than a frame). The sound server may drop a few
// milliseconds of what came late, so the frames either side of a splice need not join.
// Splices: where a gap was taken out; wraps: where each pass begins, both in frames of what is
// left.
struct Recording {
  std::vector<std::int16_t> Pcm;
  std::vector<std::size_t> Splices;
  std::vector<std::size_t> Wraps;
};
constexpr std::size_t kGapFrames = 4;

Recording WithoutGaps(const std::vector<std::int16_t>& pcm) {
  Recording r;
  r.Pcm.reserve(pcm.size());
  const std::size_t frames = pcm.size() / 2;
  for (std::size_t f = 0; f < frames;) {
    std::size_t end = f;
    while (end < frames && pcm[end * 2] == 0 && pcm[end * 2 + 1] == 0) ++end;
    if (end - f >= kGapFrames) {
      if (!r.Pcm.empty()) r.Splices.push_back(r.Pcm.size() / 2);
    } else {
      end = std::min(frames, std::max(end, f + 1));
      r.Pcm.insert(r.Pcm.end(), pcm.begin() + std::ptrdiff_t(f * 2), pcm.begin() + std::ptrdiff_t(end * 2));
    }
    f = end;
  }
  return r;
}

class LoopSoundTest : public SoundPanelFixture, public ::testing::WithParamInterface<LoopCase> {
 protected:
  void SetUp() override {
    SoundPanelFixture::SetUp();
    if (HasFatalFailure()) return;
    m_practice = new PracticePanel(m_state, Preview(), &Preview());
  }
  static std::size_t Ms(double ms) { return std::size_t(std::lround(ms * kRate / 1000.0)); }

  // Nothing was taken out of what was played within [from, to).
  static bool Whole(const Recording& r, std::size_t from, std::size_t to) {
    return std::none_of(r.Splices.begin(), r.Splices.end(), [&](std::size_t s) { return s >= from && s < to; });
  }
  // Successive passes i, i + 1 without a gap taken out of them.
  static int WholePairs(const Recording& r) {
    int pairs = 0;
    for (std::size_t i = 0; i + 2 < r.Wraps.size(); ++i) pairs += Whole(r, r.Wraps[i], r.Wraps[i + 2]);
    return pairs;
  }
  static int WholeWraps(const Recording& r) {
    return int(std::count_if(r.Wraps.begin(), r.Wraps.end(),
                             [&](std::size_t w) { return Whole(r, w - kWrapHalf, w + kWrapHalf); }));
  }

  // Records until four passes have been played, four wraps and two pairs of passes without a
  // gap (at most twenty wraps, or a minute of a stalled machine), watching the position heard.
  // A wrap is where the sweep falls from B's tone to A's: the first frame below the loop's
  // middle tone after it was above.
  // A step the sweep cannot make, away from the wraps, is the sound server dropping frames
  // without a silent gap to show for it (a busy machine): a splice as well. The wraps' windows
  // are not searched, so a click at a wrap is never taken out. Returns how many were found.
  static std::size_t TakeOutJumps(Recording& r, double impossibleStep) {
    std::size_t jumps = 0;
    const std::size_t frames = r.Pcm.size() / 2;
    for (std::size_t i = 1; i < frames; ++i) {
      if (std::abs(double(r.Pcm[i * 2]) - r.Pcm[(i - 1) * 2]) <= impossibleStep) continue;
      const bool nearWrap = std::any_of(r.Wraps.begin(), r.Wraps.end(), [&](std::size_t w) {
        return i + kWrapHalf >= w && i < w + kWrapHalf;
      });
      if (nearWrap) continue;
      r.Splices.insert(std::upper_bound(r.Splices.begin(), r.Splices.end(), i), i);
      ++jumps;
    }
    return jumps;
  }

  Recording RecordPasses(double midHz, double loopSeconds, const std::function<double()>& impossibleStep) {
    Recording r;
    std::vector<std::size_t> wraps;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
      // The position heard (the clock's, the play head's, Set A's and B's) every few ms meanwhile.
      for (int i = 0; i < 40; ++i) {
        QTest::qWait(5);
        const double at = Preview().PositionSeconds();
        if (at < m_lastHeard - loopSeconds / 2) m_wrapped = true;
        if (m_wrapped) {
          m_heardLowest = std::min(m_heardLowest, at);
          m_heardHighest = std::max(m_heardHighest, at);
        } else {
          m_beforeWrap = std::max(m_beforeWrap, at);
        }
        m_lastHeard = at;
      }
      r = WithoutGaps(m_route->Captured());  // the same frames as before, and more
      for (;;) {
        const std::uint64_t at = wraps.empty() ? 0 : wraps.back();
        const auto up = test::FindToneChange(r.Pcm, 2, kRate, at, midHz, true);
        if (!up) break;
        const auto down = test::FindToneChange(r.Pcm, 2, kRate, *up, midHz, false);
        if (!down) break;
        wraps.push_back(std::size_t(*down));
      }
      // Only wraps whose window has been played whole.
      r.Wraps = wraps;
      while (!r.Wraps.empty() && r.Wraps.back() + kWrapHalf > r.Pcm.size() / 2) r.Wraps.pop_back();
      m_jumps = TakeOutJumps(r, impossibleStep());
      if ((r.Wraps.size() >= 5 && WholeWraps(r) >= 4 && WholePairs(r) >= 2) || r.Wraps.size() >= 20) break;
    }
    m_route->StopCapture();
    return r;
  }

  // The wraps' window either way: the coarse place of a wrap (the tone is told in windows of
  // 10 ms) and, with a stretcher, the segments that carry the crossfade lie within it.
  static constexpr std::size_t kWrapHalf = kRate / 20;  // 50 ms

  PracticePanel* m_practice = nullptr;
  // The position heard: the highest before the first wrap, the range from it on.
  double m_lastHeard = 0;
  bool m_wrapped = false;
  double m_beforeWrap = 0;
  double m_heardLowest = 1e9;
  double m_heardHighest = 0;
  std::size_t m_jumps = 0;  // steps taken out by TakeOutJumps in the last look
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
  if (c.byButtons) {
    ASSERT_TRUE(WaitFor([&] { return Preview().PositionSeconds() >= kA; }, 20000));
    Child<QPushButton>("btSetA")->click();
    ASSERT_TRUE(WaitFor([&] { return Preview().PositionSeconds() >= kB; }, 20000));
    Child<QPushButton>("btSetB")->click();
  } else {
    // Selected while playing, before A, as a drag on the overview does.
    ASSERT_TRUE(WaitFor([&] { return Preview().PositionSeconds() > 0.2; }, 20000));
    m_practice->SelectLoop(kA, kB);
    EXPECT_EQ(Text("laLoop"), QStringLiteral("A 0:01.0  B 0:02.0"));
  }
  ASSERT_TRUE(m_practice->Loop().On);
  const double loopA = m_practice->Loop().A;
  const double loopB = m_practice->Loop().B;
  // A busy machine may click late; the sweep tells any loop of half a second or more.
  ASSERT_GT(loopB - loopA, 0.5);

  // The sweep's steepest step is 2 pi f A / rate at its highest tone (the stretcher's overlaps
  // add a few per cent); twice that is far below what a click at a wrap steps by.
  const auto impossibleStep = [&] {
    const double highest = SweepHz(std::min(kFileSeconds, std::max(loopB, m_beforeWrap) + 0.1)) * pitch;
    return 2 * (2 * std::numbers::pi * highest * 16383 * 1.1 / kRate);
  };
  Recording r = RecordPasses(SweepHz((loopA + loopB) / 2) * pitch, loopB - loopA, impossibleStep);
  const std::size_t jumps = m_jumps;
  ASSERT_GE(r.Wraps.size(), 5u) << "four passes were not heard";
  const std::vector<double> x = Channel0(r.Pcm);
  // Successive passes: aligned as wholes within 40 ms (the wraps' coarse places), which gives a
  // pass's length where no gap was taken out of it; then compared in pieces of 20 ms, each at
  // its best lag within 10 ms of that alignment. A time-stretcher cuts its segments a little
  // differently on every pass (a loop is no whole number of its hops) and may place each
  // anywhere in its seek window (about 24 ms, automatic, at this tempo): the same stretch, a
  // few milliseconds off here and there. Pieces with a splice in them are left out: what the
  // server dropped there is not there to compare. Without a stretcher, whole passes hold the
  // very same samples; that figure is printed as well.
  const double expectedFrames = (loopB - loopA) * kRate / filePerHeard;
  std::string correlations;
  double longest = 0, shortest = 1e9;
  int lengths = 0;
  const std::vector<std::size_t>& w = r.Wraps;
  for (std::size_t i = 0; i + 2 < w.size(); ++i) {
    const std::size_t a = w[i], b = w[i + 1], next = w[i + 2];
    // Away from the wraps, whose windows are measured below.
    const std::size_t length = std::min(b - a, next - b) - 2 * kWrapHalf;
    int lag = 0;
    const double whole = BestCorrelation(x, a + kWrapHalf, b + kWrapHalf, length, int(Ms(40)), &lag);
    const double frames = double(b - a) + lag;
    if (Whole(r, a, next)) {
      ++lengths;
      longest = std::max(longest, frames);
      shortest = std::min(shortest, frames);
      EXPECT_NEAR(frames, expectedFrames, expectedFrames * 0.005) << "pass " << i << " (frames)";
    }
    const std::size_t aligned = std::size_t(std::int64_t(b) + lag) + kWrapHalf;
    const double correlation = PiecewiseCorrelation(x, a + kWrapHalf, aligned, length, Ms(20), int(Ms(10)), r.Splices);
    EXPECT_GT(correlation, 0.99) << "pass " << i << " against " << i + 1;
    char text[96];
    std::snprintf(text, sizeof text, " %.4f (whole %.4f)", correlation, whole);
    correlations += text;
    // The stretch of the file between A and B: the sweep's tone 60 ms in and 60 ms before the end.
    // Where nothing was taken out before the window: after a splice the frames are not where
    // the wrap puts them.
    if (Whole(r, a, a + Ms(80))) {
      const double startHz = test::ToneFrequency(r.Pcm, 2, kRate, a + Ms(50), Ms(20));
      EXPECT_NEAR(startHz, SweepHz(loopA + 0.06 * filePerHeard) * pitch, 0.03 * startHz) << "pass " << i;
    }
    if (Whole(r, b - Ms(80), b)) {
      const double endHz = test::ToneFrequency(r.Pcm, 2, kRate, b - Ms(70), Ms(20));
      EXPECT_NEAR(endHz, SweepHz(loopB - 0.06 * filePerHeard) * pitch, 0.03 * endHz) << "pass " << i;
    }
  }
  EXPECT_GE(lengths, 2) << "too few passes without a gap";

  // Each wrap's largest sample-to-sample step against the signal's own largest elsewhere in the
  // passes (away from the wraps and from where a gap was taken out: a splice need not join
  // smoothly). The margin: the sweep's steepest stretch, just before B, lies in the windows
  // left out of the own figure (50 ms of the tone rising 225 Hz a second: 1.5 % steeper), a
  // stretcher's overlaps vary the level by a few per cent, and 2 for the 16-bit rounding. A
  // click at a wrap of this sweep steps by up to its whole swing, A's trough to B's crest:
  // many times the bound, so the margin hides none.
  std::vector<std::size_t> holes = w;
  holes.insert(holes.end(), r.Splices.begin(), r.Splices.end());
  std::sort(holes.begin(), holes.end());
  // From half a second before the first wrap: what played on past B before it belongs to the
  // signal as well (its tone is the highest when B was set as it was heard).
  const double own = LargestStepOutside(x, w.front() - kRate / 2, w.back(), holes, kWrapHalf);
  const double bound = own * 1.05 + 2;
  const auto frameOf = [](double seconds) { return std::size_t(std::llround(seconds * kRate)); };
  const double cut = std::abs(double(sweep[(frameOf(loopB) - 1) * 2]) - sweep[frameOf(loopA) * 2]);
  // Where the loop lies wherever the clicks fell, a cut may happen to step little there.
  if (!c.byButtons) {
    ASSERT_GT(cut, 4 * bound) << "the sweep would hide a click at the wrap";
  }
  // Every wrap is made the same way from the same samples, so a fault clicks at each of them;
  // frames a busy sound server drops without a silent gap show at one wrap now and then. More
  // than one wrap in four over the bound is a click; fewer are left out as the server's.
  std::string steps;
  int wrapsMeasured = 0;
  int wrapsOver = 0;
  for (std::size_t wrap : w) {
    if (!Whole(r, wrap - kWrapHalf, wrap + kWrapHalf)) continue;
    ++wrapsMeasured;
    const double step = LargestStep(x, wrap - kWrapHalf, wrap + kWrapHalf);
    if (step > bound) ++wrapsOver;
    steps += " " + std::to_string(std::lround(step));
  }
  EXPECT_LE(wrapsOver * 4, wrapsMeasured) << "clicks at the wraps:" << steps << " (bound " << bound << ")";
  EXPECT_GE(wrapsMeasured - wrapsOver, 3) << "too few wraps without a gap near them";
  // From the first wrap on, the position heard stays in the loop, at the wraps too (a
  // time-stretcher's held input must not carry it back before A). 10 ms: a stretcher's held
  // input is known to some milliseconds right after it starts. (Before the first wrap, what
  // was already on its way to the device when B was set plays on past B.)
  EXPECT_GE(m_heardLowest, loopA - 0.01);
  EXPECT_LE(m_heardHighest, loopB + 0.01);
  std::printf("[ figures  ] %zu steps the sweep cannot make (dropped frames) taken as splices\n", jumps);
  std::printf("[ figures  ] %s, %s: %zu passes, %zu wraps (%zu left out for a gap near them), %zu gaps taken out\n",
              c.label, route.c_str(), w.size() - 1, w.size(), w.size() - std::size_t(wrapsMeasured), r.Splices.size());
  std::printf("[ figures  ] pass %.0f..%.0f frames = %.4f..%.4f s (a loop of %.2f s of the file: %.4f s)\n", shortest,
              longest, shortest / kRate, longest / kRate, loopB - loopA, expectedFrames / kRate);
  std::printf("[ figures  ] correlation of successive passes:%s\n", correlations.c_str());
  std::printf("[ figures  ] loop %.4f..%.4f s; position heard from the first wrap on %.4f..%.4f s, up to %.4f before it\n",
              loopA, loopB, m_heardLowest, m_heardHighest, m_beforeWrap);
  std::printf("[ figures  ] largest step at the wraps:%s; own %.0f, bound %.0f; a cut would step %.0f\n",
              steps.c_str(), own, bound, cut);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopSoundTest,
                         ::testing::Values(LoopCase{"unchanged", 0, 0}, LoopCase{"tempo_minus30_pitch_plus3", -30, 3},
                                           LoopCase{"set_a_and_b_by_the_buttons", 0, 0, true}),
                         [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vt::ui::testing
