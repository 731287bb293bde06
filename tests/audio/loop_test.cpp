// The A-B loop inside the stream: a 1.00 s loop on a tone sweep comes out as the same stretch
// again and again and wraps without a step above the signal's own, with the speeds unchanged
// and at tempo -30 % with pitch +3; the position stays in the loop, also across a live change;
// a loop set while playing and cleared again.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <ostream>
#include <vector>

#include "audio/decoding_stream.h"
#include "audio/tempo_stream.h"
#include "tests/audio/audio_fixtures.h"

namespace vt::audio {
namespace {

constexpr int kRate = 44100;

// 300 Hz rising to 1200 Hz over the file, mono, half of full scale.
std::vector<std::int16_t> Sweep(double seconds) {
  const auto frames = std::size_t(seconds * kRate);
  std::vector<std::int16_t> out(frames);
  double phase = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const double hz = 300 + 900 * double(i) / double(frames);
    phase += 2 * std::numbers::pi * hz / kRate;
    out[i] = std::int16_t(std::lrint(0.5 * 32767 * std::sin(phase)));
  }
  return out;
}

std::vector<double> Play(const QString& path, double tempo, double pitch, bool loop, double seconds) {
  auto opened = DecodingStream::Open(path);
  EXPECT_TRUE(opened.Ok());
  std::unique_ptr<TempoStream> stream = TempoStream::Create(std::move(opened).Value());
  Adjust(*stream, [&](StretchParameters& p) {
    p.TempoPercent = tempo;
    p.PitchSemitones = pitch;
  });
  stream->Seek(1.0);
  if (loop) stream->SetLoop(kRate, 2 * kRate);
  std::vector<double> out;
  std::vector<std::int16_t> block(4096);
  while (out.size() < std::size_t(seconds * kRate)) {
    const std::size_t n = stream->Read(block.data(), block.size());
    if (n == 0) break;
    out.insert(out.end(), block.begin(), block.begin() + std::ptrdiff_t(n));
  }
  return out;
}

// The best normalised cross-correlation of a with b shifted by up to maxLag frames.
double BestCorrelation(const std::vector<double>& x, std::size_t a, std::size_t b, std::size_t length, int maxLag) {
  double best = -1;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const double u = x[a + i];
      const double v = x[std::size_t(std::int64_t(b + i) + lag)];
      sxy += u * v;
      sxx += u * u;
      syy += v * v;
    }
    best = std::max(best, sxy / std::sqrt(sxx * syy));
  }
  return best;
}

// The same in 20 ms pieces, each with its own lag, averaged: a time-stretcher places its
// segments a little differently on every pass, so whole passes only match piece by piece.
double PiecewiseCorrelation(const std::vector<double>& x, std::size_t a, std::size_t b, std::size_t length,
                            int maxLag) {
  if (maxLag == 0) return BestCorrelation(x, a, b, length, 0);
  constexpr std::size_t kPiece = kRate / 50;
  double sum = 0;
  int pieces = 0;
  for (std::size_t at = 0; at + kPiece <= length; at += kPiece, ++pieces) {
    sum += BestCorrelation(x, a + at, b + at, kPiece, maxLag);
  }
  return sum / pieces;
}

double LargestStep(const std::vector<double>& x, std::size_t from, std::size_t to) {
  double largest = 0;
  for (std::size_t i = from + 1; i < std::min(to, x.size()); ++i) largest = std::max(largest, std::abs(x[i] - x[i - 1]));
  return largest;
}

// The lowest RMS of any 10 ms window (in 5 ms hops) from..to.
double QuietestWindow(const std::vector<double>& x, std::size_t from, std::size_t to) {
  constexpr std::size_t kWindow = kRate / 100;
  double quietest = 1e300;
  for (std::size_t at = from; at + kWindow <= std::min(to, x.size()); at += kWindow / 2) {
    double sum = 0;
    for (std::size_t i = at; i < at + kWindow; ++i) sum += x[i] * x[i];
    quietest = std::min(quietest, std::sqrt(sum / kWindow));
  }
  return quietest;
}

struct LoopCase {
  const char* label;
  double tempo;
  double pitch;
  int maxLag;  // frames the stretcher may shift a pass by
  // The file's codec for ffmpeg, or nullptr for WAV. A compressed file wraps by a seek, where
  // a decoder that starts cold gives silence (MP3) or half a window (AAC).
  const char* codec = nullptr;
};

class StreamLoopTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(StreamLoopTest, PassesRepeatAndWrapsHaveNoStepAboveTheSignalsOwn) {
  const LoopCase& c = GetParam();
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("sweep.wav"));
  ASSERT_TRUE(testing::WriteTestWav(path, kRate, 1, Sweep(4.0)));
  if (c.codec) {
    const QString wav = path;
    path = dir.filePath(QStringLiteral("sweep.mka"));
    ASSERT_TRUE(testing::Ffmpeg({QStringLiteral("-i"), wav, QStringLiteral("-c:a"), QString::fromLatin1(c.codec),
                                 QStringLiteral("-b:a"), QStringLiteral("192k"), path}));
  }
  const std::size_t pass = std::size_t(std::lround(kRate * 100.0 / (100.0 + c.tempo)));
  const std::vector<double> looped = Play(path, c.tempo, c.pitch, true, 6.0 * double(pass) / kRate);
  ASSERT_GE(looped.size(), 6 * pass);
  // Without the loop the file plays on past B: the 2 s after A are no repetition of the first.
  const std::vector<double> straight = Play(path, c.tempo, c.pitch, false, 3.0 * double(pass) / kRate);
  ASSERT_GE(straight.size(), 2 * pass);
  const std::size_t length = pass - 2 * std::size_t(c.maxLag) - 2000;
  for (int k = 1; k < 5; ++k) {
    const double r = PiecewiseCorrelation(looped, std::size_t(k) * pass + 1000, std::size_t(k + 1) * pass + 1000, length,
                                     c.maxLag);
    EXPECT_GT(r, 0.99) << "pass " << k << " against " << k + 1;
    std::printf("[ %s ] pass %d against %d: %.4f\n", c.label, k, k + 1, r);
  }
  EXPECT_LT(PiecewiseCorrelation(straight, 1000, pass + 1000, length, c.maxLag), 0.5);
  // The signal's own largest step, away from the start, against the loop's over five wraps.
  const double own = LargestStep(straight, pass / 4, pass);
  const double loopSteps = LargestStep(looped, pass / 4, 6 * pass);
  EXPECT_LE(loopSteps, own * 1.05 + 2) << "own " << own;
  std::printf("[ %s ] largest step: own %.0f, looped %.0f\n", c.label, own, loopSteps);
  // No dip at a wrap: the sweep is equally loud throughout, and the crossfade of two stretches
  // of it loses less than 3 dB at its middle; a decoder starting cold more (MP3 silence: -11 dB,
  // AAC half a window: -4 dB).
  const double ownQuietest = QuietestWindow(straight, pass / 4, 2 * pass);
  const double loopQuietest = QuietestWindow(looped, pass / 4, 6 * pass);
  EXPECT_GT(loopQuietest, 0.7 * ownQuietest);
  std::printf("[ %s ] quietest 10 ms: own %.0f, looped %.0f\n", c.label, ownQuietest, loopQuietest);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamLoopTest,
                         ::testing::Values(LoopCase{"unchanged", 0, 0, 0},
                                           LoopCase{"tempo_minus30_pitch_plus3", -30, 3, 400},
                                           LoopCase{"mp3", 0, 0, 0, "libmp3lame"},
                                           LoopCase{"aac", 0, 0, 0, "aac"}),
                         [](const auto& param) { return std::string(param.param.label); });

// Where the stream says it is while it loops: the second of the file of the next frame heard,
// which a stretcher's held input must not carry back out of the loop at a wrap (the play head,
// Set A/B and a live change resume from it). A live pitch change just after the file wrapped,
// while what is heard is still B's end, goes on in the loop too.
struct PositionCase {
  const char* label;
  double tempo;
  double pitch;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.label; }

class StreamLoopPositionTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(StreamLoopPositionTest, ThePositionStaysInTheLoopAcrossWrapsAndALiveChange) {
  const PositionCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sweep.wav"));
  ASSERT_TRUE(testing::WriteTestWav(path, kRate, 1, Sweep(4.0)));
  auto opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Ok());
  std::unique_ptr<TempoStream> stream = TempoStream::Create(std::move(opened).Value());
  Adjust(*stream, [&](StretchParameters& p) {
    p.TempoPercent = c.tempo;
    p.PitchSemitones = c.pitch;
    p.PreventClick = true;  // as the preview
  });
  stream->Seek(1.0);
  stream->SetLoop(kRate, 2 * kRate);
  // Small blocks, so the position is seen right after each wrap.
  std::vector<std::int16_t> block(256);
  double lowest = 9, highest = 0;
  int wraps = 0;
  std::vector<std::size_t> fileWraps;  // frames out when the file went back to A
  double last = stream->PositionSeconds();
  double sourceLast = stream->Source().PositionSeconds();
  const std::size_t frames = std::size_t(7.0 * kRate);
  for (std::size_t read = 0; read < frames;) {
    const std::size_t n = stream->Read(block.data(), block.size());
    ASSERT_GT(n, 0u);
    read += n;
    const double at = stream->PositionSeconds();
    const double sourceAt = stream->Source().PositionSeconds();
    lowest = std::min(lowest, at);
    highest = std::max(highest, at);
    wraps += at < last - 0.5;
    if (sourceAt < sourceLast - 0.5) {
      fileWraps.push_back(read);
      // The file has wrapped while what comes out is still from before B: a live change now
      // must go on from there, not from before A (the position seen next would tell).
      if (fileWraps.size() == 2) Adjust(*stream, [&](StretchParameters& p) { p.PitchSemitones = c.pitch + 1; });
    }
    last = at;
    sourceLast = sourceAt;
  }
  std::printf("[ %s ] position %.4f..%.4f s over %d wraps, %zu of the file\n", c.label, lowest, highest, wraps,
              fileWraps.size());
  EXPECT_GE(fileWraps.size(), 4u);
  EXPECT_GE(wraps, 3);
  // Within 10 ms: right after it starts, a stretcher's held input is known to some milliseconds.
  EXPECT_GE(lowest, 1.0 - 0.01);
  EXPECT_LE(highest, 2.0 + 0.01);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamLoopPositionTest,
                         ::testing::Values(PositionCase{"unchanged", 0, 0},
                                           PositionCase{"tempo_minus30_pitch_plus3", -30, 3}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST(StreamLoopEndTest, ClearingTheLoopPlaysOnToTheEnd) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("sweep.wav"));
  ASSERT_TRUE(testing::WriteTestWav(path, kRate, 1, Sweep(3.0)));
  auto opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Ok());
  std::unique_ptr<TempoStream> stream = TempoStream::Create(std::move(opened).Value());
  stream->SetLoop(0, kRate / 2);
  std::vector<std::int16_t> block(4410);
  std::size_t total = 0;
  for (int i = 0; i < 30; ++i) total += stream->Read(block.data(), block.size());
  EXPECT_EQ(total, std::size_t(3 * kRate));  // 3 s delivered out of a 0.5 s loop
  EXPECT_LT(stream->PositionSeconds(), 0.55);
  stream->SetLoop(0, 0);
  while (std::size_t n = stream->Read(block.data(), block.size())) total += n;
  EXPECT_GT(total, std::size_t(5 * kRate));
  EXPECT_NEAR(stream->PositionSeconds(), 3.0, 0.01);
}

}  // namespace
}  // namespace vt::audio
