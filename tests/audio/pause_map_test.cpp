// The pause finder over level windows and the time map of its cuts, on small hand-made cases.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/pause_map.h"

#include <QTemporaryDir>

#include "audio/decoding_stream.h"
#include "audio/pause_shortener.h"
#include "audio/tempo_stream.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/test_label.h"

namespace vt::audio {
namespace {

// Levels: 'x' a loud window (0 dBFS mean square), '.' a quiet one (-60 dBFS), '-' one at
// -30 dBFS (above the default threshold of a file whose speech is at 0 dB).
std::vector<double> Levels(const char* pattern) {
  std::vector<double> levels;
  for (const char* c = pattern; *c; ++c) levels.push_back(*c == 'x' ? 1.0 : *c == '-' ? 1e-3 : 1e-6);
  return levels;
}

struct FindCase {
  const char* label;
  const char* levels;        // one window of 100 frames each, at 1000 Hz (0.1 s a window)
  double longest;            // seconds kept of a longer pause
  std::vector<PauseCut> cuts;
};

class FindPauseCutsTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindPauseCutsTest, Finds) {
  const FindCase& c = GetParam();
  EXPECT_EQ(FindPauseCuts(Levels(c.levels), 100, 1000, {c.longest, -40}), c.cuts);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindPauseCutsTest, ::testing::Values(
    FindCase{"no_pause", "xxxxxx", 0.2, {}},
    FindCase{"short_pause_kept", "xx..xx", 0.2, {}},
    FindCase{"long_pause_keeps_half_each_side", "xx......xx", 0.2, {{300, 700}}},
    FindCase{"two_pauses", "x....x......x", 0.2, {{200, 400}, {700, 1100}}},
    FindCase{"moderately_quiet_is_speech", "xx------xx", 0.2, {}},
    FindCase{"leading_and_trailing", "....xx....", 0.2, {{100, 300}, {700, 900}}},
    FindCase{"all_silence", "......", 0.2, {}}),
    vt::test::LabelOf());

TEST(PauseMapTest, MapsTimeAcrossTheCuts) {
  // 1000 Hz: frames 300..700 and 1000..1500 are left out.
  const PauseMap map({{300, 700}, {1000, 1500}}, 1000);
  struct Point { std::int64_t file; std::int64_t shortened; };
  for (const Point p : {Point{0, 0}, {299, 299}, {300, 300}, {500, 300}, {700, 300}, {999, 599}, {1500, 600},
                        {2000, 1100}}) {
    EXPECT_EQ(map.ShortenedFrame(p.file), p.shortened) << p.file;
  }
  // Back again: a shortened frame names the file frame it came from.
  for (const std::int64_t file : {0, 299, 700, 701, 999, 1500, 2000}) {
    EXPECT_EQ(map.FileFrame(map.ShortenedFrame(file)), file) << file;
  }
  EXPECT_DOUBLE_EQ(map.ShortenedSeconds(2.0), 1.1);
  EXPECT_DOUBLE_EQ(map.FileSeconds(1.1), 2.0);
  EXPECT_EQ(map.ShortenedMs(1250), 600);
  EXPECT_EQ(map.ShortenedMs(250), 250);
}

TEST(PauseMapTest, AnEmptyMapIsTheIdentity) {
  const PauseMap map;
  EXPECT_TRUE(map.Empty());
  EXPECT_EQ(map.ShortenedFrame(12345), 12345);
  EXPECT_EQ(map.FileFrame(12345), 12345);
  EXPECT_DOUBLE_EQ(map.ShortenedSeconds(3.25), 3.25);
}

// A tempo stream with the cuts of its file delivers the shortened samples, and its position
// stays in the file's time: at the end the file's length, at the tone after the cut the
// second the tone begins in the file.
TEST(PauseShorteningTest, TheTempoStreamLeavesTheCutOutAndCountsTheFilesTime) {
  constexpr int kRate = 44100;
  QTemporaryDir dir;
  std::vector<std::int16_t> samples = testing::Sine(440, 1.0, kRate, 1);
  samples.resize(samples.size() + std::size_t(3 * kRate), 0);
  const std::vector<std::int16_t> tone = testing::Sine(440, 1.0, kRate, 1);
  samples.insert(samples.end(), tone.begin(), tone.end());
  const QString path = dir.filePath(QStringLiteral("paused.wav"));
  ASSERT_TRUE(testing::WriteTestWav(path, kRate, 1, samples));

  for (const double tempo : {0.0, 50.0}) {
    SCOPED_TRACE(tempo);
    auto opened = DecodingStream::Open(path);
    ASSERT_TRUE(opened.Ok());
    PauseMap map = ScanPauses(*opened.Value(), {0.5, -40});
    ASSERT_EQ(map.Cuts().size(), 1u);
    EXPECT_NEAR(double(map.Cuts()[0].End - map.Cuts()[0].Start) / kRate, 2.5, 0.01);
    auto stream = TempoStream::Create(std::move(opened).Value());
    ASSERT_TRUE(stream);
    StretchParameters p;
    p.TempoPercent = tempo;
    stream->SetParameters(p);
    stream->SetPauseMap(map);
    // Up to half a second into the shortened pause, then to the end.
    const auto firstPart = std::size_t(1.25 * kRate / (1 + tempo / 100));
    std::vector<std::int16_t> block(firstPart);
    std::size_t got = 0;
    while (got < firstPart) {
      const std::size_t n = stream->Read(block.data() + got, firstPart - got);
      if (n == 0) break;
      got += n;
    }
    // 1.25 s of shortened time is 1.25 s of the file (before the cut's middle is reached).
    EXPECT_NEAR(stream->PositionSeconds(), 1.25, 0.05);
    const std::vector<std::int16_t> rest = testing::PullAll(*stream);
    EXPECT_NEAR(double(got + rest.size()) / kRate, 2.5 / (1 + tempo / 100), 0.01);
    EXPECT_NEAR(stream->PositionSeconds(), 5.0, 0.01);
    // Seeking names the file's time: to 4.5 s is the last half second of tone.
    ASSERT_TRUE(stream->Seek(4.5));
    EXPECT_NEAR(double(testing::PullAll(*stream).size()) / kRate, 0.5 / (1 + tempo / 100), 0.01);
  }
}

}  // namespace
}  // namespace vt::audio
