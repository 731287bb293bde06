// What happens at the loop's wraps inside the stream: parameters queued for the wrap make the
// pass that follows at the new tempo from its first frame, so the passes of a tempo trainer get
// shorter by its steps without a gap between them; with a count-in, each pass (and a start at
// A) is preceded by one bar of clicks at the beat's spacing, the pass beginning a bar after the
// bar's first click. Every figure is measured on the stream's output.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "audio/count_in.h"
#include "audio/decoding_stream.h"
#include "audio/tempo_stream.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/sound_route.h"

namespace vt::audio {
namespace {

constexpr int kRate = 44100;
constexpr double kA = 1.0;  // the loop, seconds of the file
constexpr double kB = 2.0;
constexpr double kToneHz = 300;    // the music
constexpr double kMarkHz = 2500;   // the first 40 ms of the loop: where each pass begins
constexpr double kMarkSeconds = 0.04;
constexpr double kWindowSeconds = 0.005;

// Mono, 4 s: the tone, and the mark at A.
std::vector<std::int16_t> Fixture() {
  const auto frames = std::size_t(4.0 * kRate);
  std::vector<std::int16_t> out(frames);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    const bool mark = t >= kA && t < kA + kMarkSeconds;
    out[i] = std::int16_t(std::lrint(0.4 * 32767 * std::sin(2 * std::numbers::pi * (mark ? kMarkHz : kToneHz) * t)));
  }
  return out;
}

// Where a tone of hz sets in, seconds of the mono output.
std::vector<double> Onsets(const std::vector<std::int16_t>& x, double hz, double level) {
  return test::ToneOnsets(x, 1, kRate, hz, level);
}

class LoopPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("mark.wav"));
    ASSERT_TRUE(audio::testing::WriteTestWav(m_path, kRate, 1, Fixture()));
  }
  std::unique_ptr<TempoStream> Open(double tempo) {
    auto opened = DecodingStream::Open(m_path);
    EXPECT_TRUE(opened.Ok());
    std::unique_ptr<TempoStream> stream = TempoStream::Create(std::move(opened).Value());
    Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = tempo; });
    stream->Seek(kA);
    stream->SetLoop(std::llround(kA * kRate), std::llround(kB * kRate));
    return stream;
  }
  // Pulls seconds of output in blocks of 512 frames, as the player does; after every block in
  // which the loop wrapped, next(wraps) may queue what the next wrap takes.
  static std::vector<std::int16_t> Pull(TempoStream& stream, double seconds,
                                  const std::function<void(std::uint64_t)>& next = {}) {
    std::vector<std::int16_t> out;
    std::vector<std::int16_t> block(512);
    std::uint64_t wraps = 0;
    if (next) next(0);
    while (out.size() < std::size_t(seconds * kRate)) {
      const std::size_t n = stream.Read(block.data(), block.size());
      if (n == 0) break;
      out.insert(out.end(), block.begin(), block.begin() + std::ptrdiff_t(n));
      if (stream.WrapsDone() != wraps) {
        wraps = stream.WrapsDone();
        if (next) next(wraps);
      }
    }
    return out;
  }
  QTemporaryDir m_dir;
  QString m_path;
};

TEST_F(LoopPassTest, ParametersQueuedForTheWrapShortenEachPassByTheStep) {
  struct Case {
    const char* Label;
    std::vector<double> Tempos;  // of the passes from A on
  };
  const Case cases[] = {
      {"faster_by_10", {-30, -20, -10, 0, 0}},
      {"slower_by_20", {40, 20, 0, -20, -20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    std::unique_ptr<TempoStream> stream = Open(c.Tempos.front());
    std::vector<double> expected;
    double total = 0;
    for (double t : c.Tempos) {
      expected.push_back((kB - kA) / (1 + t / 100));
      total += expected.back();
    }
    const std::vector<std::int16_t> out = Pull(*stream, total + 0.5, [&](std::uint64_t wraps) {
      if (wraps + 1 >= c.Tempos.size()) return;
      Adjust(*stream, [](StretchParameters&) {});  // the values stay; only the queue changes
      StretchParameters p = stream->Parameters();
      p.TempoPercent = c.Tempos[wraps + 1];
      stream->SetParametersAtWrap(p);
    });
    const std::vector<double> passes = Onsets(out, kMarkHz, 0.4);
    ASSERT_GE(passes.size(), c.Tempos.size()) << "passes heard";
    std::string figures;
    // From the first wrap on: the first pass begins where the stretcher starts, which trims its
    // own start-up, so it is measured from no wrap.
    for (std::size_t i = 1; i + 1 < c.Tempos.size(); ++i) {
      const double length = passes[i + 1] - passes[i];
      // A stretcher places its segments within its seek window (about 15 ms here) each pass.
      EXPECT_NEAR(length, expected[i], 0.02) << "pass " << i << " at " << c.Tempos[i] << " %";
      figures += " " + std::to_string(length).substr(0, 6) + " (" + std::to_string(expected[i]).substr(0, 6) + ")";
    }
    std::printf("[ figures  ] %s: pass lengths%s s\n", c.Label, figures.c_str());
    // No gap: the tone never drops out between the first and the last pass heard.
    const auto window = std::size_t(0.01 * kRate);
    for (std::size_t at = std::size_t(passes.front() * kRate); at + window < std::size_t(passes.back() * kRate);
         at += window) {
      double energy = 0;
      for (std::size_t i = 0; i < window; ++i) energy += double(out[at + i]) * out[at + i];
      ASSERT_GT(std::sqrt(energy / double(window)), 0.1 * 32767) << "a gap at " << double(at) / kRate << " s";
    }
  }
}

TEST_F(LoopPassTest, ACountInBarPrecedesEveryPassAndAStartAtA) {
  struct Case {
    const char* Label;
    CountInBeat Beat;
    double Tempo;
  };
  const Case cases[] = {
      {"four_at_a_quarter_second", {4, 0.25}, 0},
      {"three_at_0.4_s_tempo_minus_20", {3, 0.4}, -20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    std::unique_ptr<TempoStream> stream = Open(c.Tempo);
    stream->SetCountIn(c.Beat);
    stream->CountInNow();
    const double bar = c.Beat.Clicks * c.Beat.IntervalSeconds;
    const double pass = (kB - kA) / (1 + c.Tempo / 100);
    const std::vector<std::int16_t> out = Pull(*stream, 3 * (bar + pass));
    const std::vector<double> first = Onsets(out, 1600, 0.5);   // the bar's first click
    const std::vector<double> others = Onsets(out, 1000, 0.5);  // the others
    const std::vector<double> passes = Onsets(out, kMarkHz, 0.4);
    ASSERT_GE(first.size(), 3u);
    ASSERT_GE(passes.size(), 3u);
    EXPECT_NEAR(first[0], 0.0, 0.006) << "the start at A is counted in";
    for (std::size_t k = 0; k < 3; ++k) {
      // The pass begins a bar after its bar's first click...
      EXPECT_NEAR(passes[k] - first[k], bar, 0.01) << "pass " << k;
      // ... with the bar's other clicks at the beat's spacing between.
      std::vector<double> inBar;
      for (double o : others) {
        if (o > first[k] && o < passes[k]) inBar.push_back(o);
      }
      ASSERT_EQ(inBar.size(), std::size_t(c.Beat.Clicks - 1)) << "bar " << k;
      for (std::size_t i = 0; i < inBar.size(); ++i) {
        EXPECT_NEAR(inBar[i] - first[k], c.Beat.IntervalSeconds * double(i + 1), 0.006) << "bar " << k << " click " << i;
      }
      // And the pass plays whole before the next bar.
      if (k + 1 < first.size()) {
        EXPECT_NEAR(first[k + 1] - passes[k], pass, 0.03) << "pass " << k;
      }
    }
    std::printf("[ figures  ] %s: bars at %.4f %.4f %.4f s, passes at %.4f %.4f %.4f s\n", c.Label, first[0], first[1],
                first[2], passes[0], passes[1], passes[2]);
  }
}

}  // namespace
}  // namespace vt::audio
