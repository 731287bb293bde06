/*
 * Checks the min/max columns that ReadWaveform returns against a reference built independently
 * from a single front-to-back decode of the same file. Each comparison writes a swelling tone to a
 * temporary directory, reads it with the given thread and column counts, then decodes it again
 * through DecodingStream and compares column by column. WAV input must match exactly, while
 * compressed input, encoded from a WAV by ffmpeg, only has to stay within a tolerance. Two further
 * tests cover input that can't be decoded and a read that is cancelled before it starts.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/decoding_stream.h"
#include "audio/waveform_reader.h"
#include "tests/audio/audio_fixtures.h"

namespace vt::audio {
namespace {

// A tone whose loudness swells and falls, so that neighbouring columns differ.
std::vector<std::int16_t> Swelling(double seconds, int rate, int channels) {
  // The factor applied below stays between 0.1 and 1.0, so the tone never fades out completely and
  // the scaled value still fits 16 bits.
  std::vector<std::int16_t> samples = testing::Sine(220, seconds, rate, channels, 0.9);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Dividing by the channel count gives all samples of a frame the same time. In stereo, i % 2
    // is the channel and puts the second one a radian ahead: at t = 0 the factors are 0.55 and
    // about 0.93, so mixed-up channels would show.
    const double t = double(i / std::size_t(channels)) / rate;
    samples[i] = std::int16_t(std::lrint(samples[i] * (0.55 + 0.45 * std::sin(t * 0.7 + double(i % 2)))));
  }
  return samples;
}

// The overview by its definition, from one plain pass of the decoder.
std::vector<core::PeakRange> ReferenceOverview(const QString& path, std::size_t columns) {
  auto opened = DecodingStream::Open(path);
  // An ASSERT can't be used in a function that returns a value, so the failure is recorded here
  // and an empty overview goes back, which then fails the caller's size check.
  EXPECT_TRUE(opened.Ok()) << opened.Reason().toStdString();
  if (!opened.Ok()) return {};
  const int channels = opened.Value()->Channels();
  std::vector<float> all;
  std::vector<float> block(4096 * std::size_t(channels));
  // ReadFloat counts single samples, not frames, and zero ends the loop.
  while (std::size_t got = opened.Value()->ReadFloat(block.data(), block.size())) {
    all.insert(all.end(), block.begin(), block.begin() + std::ptrdiff_t(got));
  }
  // The length comes from what was really decoded, not from a header.
  const std::int64_t frames = std::int64_t(all.size()) / channels;
  std::vector<core::PeakRange> out(columns);
  for (std::int64_t f = 0; f < frames; ++f) {
    // Multiplying before dividing spreads the remainder over the columns: with 220500 frames and
    // 800 columns, frame 275 still lands in column 0 and frame 276 in column 1. The product needs
    // 64 bits, as 95 s at 44100 Hz times 4096 is about 17 billion.
    core::PeakRange& c = out[std::size_t(f * std::int64_t(columns) / frames)];
    for (int ch = 0; ch < channels; ++ch) {
      // All channels fold into one range per column.
      c.Min = std::min(c.Min, all[std::size_t(f * channels + ch)]);
      c.Max = std::max(c.Max, all[std::size_t(f * channels + ch)]);
    }
  }
  return out;
}

struct ReaderCase {
  const char* label;
  double seconds;
  int rate;
  int channels;
  int threads;
  std::size_t columns;
};

class WaveformReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(WaveformReaderTest, EqualsTheMinMaxOfTheDecodedSamples) {
  const ReaderCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("swell.wav"));
  ASSERT_TRUE(testing::WriteTestWav(path, c.rate, c.channels, Swelling(c.seconds, c.rate, c.channels)));
  const auto result = ReadWaveform(path, c.columns, c.threads);
  ASSERT_TRUE(result.Reason().isEmpty()) << result.Reason().toStdString();
  EXPECT_NEAR(result->LengthSeconds, c.seconds, 1e-6);
  EXPECT_EQ(result->SampleRate, c.rate);
  const std::vector<core::PeakRange> reference = ReferenceOverview(path, c.columns);
  ASSERT_EQ(result->Columns.size(), reference.size());
  for (std::size_t i = 0; i < reference.size(); ++i) {
    // Exact equality, since splitting the work must not change a single sample of a WAV.
    ASSERT_EQ(result->Columns[i], reference[i]) << "column " << i;
    // Two empty columns would compare equal, so this keeps the match from being hollow.
    ASSERT_FALSE(reference[i].IsEmpty()) << "column " << i;
  }
}

// No case divides its frames evenly by its columns (220500 / 800 is 275.625), so uneven column
// boundaries are covered too.
INSTANTIATE_TEST_SUITE_P(Cases, WaveformReaderTest,
                         ::testing::Values(ReaderCase{"one_part", 5, 44100, 2, 8, 800},
                                         ReaderCase{"four_parts_stereo", 95, 44100, 2, 4, 4096},
                                         ReaderCase{"parts_on_all_cores_mono", 130, 22050, 1, 0, 1999}),
                         [](const auto& param) { return std::string(param.param.label); });

// Compressed files are split at seek points, where a decoder that starts cold gives wrong
// samples (silence, half a window), and their headers may miscount the decoded length by an
// encoder delay or padding. Every column must stay within 0.02 of the plain decode's: the
// envelope of the swell moves less than that over the few ms a miscounted length shifts a
// column boundary, while a cold start or a part out of place misses by 0.1 to 0.8.
struct CompressedCase {
  const char* label;
  const char* extension;
  // Split at every single space, so an argument can't itself contain one.
  const char* codecArgs;
};

class WaveformReaderCompressedTest : public ::testing::TestWithParam<CompressedCase> {};

TEST_P(WaveformReaderCompressedTest, MatchesThePlainDecodeButForThePartStarts) {
  const CompressedCase& c = GetParam();
  QTemporaryDir dir;
  const QString wav = dir.filePath(QStringLiteral("swell.wav"));
  const double seconds = 95;
  ASSERT_TRUE(testing::WriteTestWav(wav, 44100, 2, Swelling(seconds, 44100, 2)));
  const QString path = dir.filePath(QStringLiteral("swell.") + QString::fromLatin1(c.extension));
  ASSERT_TRUE(testing::Ffmpeg(QStringList{QStringLiteral("-i"), wav} +
                              QString::fromLatin1(c.codecArgs).split(u' ') + QStringList{path}));
  constexpr int kThreads = 8;
  constexpr std::size_t kColumns = 4096;
  const auto result = ReadWaveform(path, kColumns, kThreads);
  ASSERT_TRUE(result.Reason().isEmpty()) << result.Reason().toStdString();
  const std::vector<core::PeakRange> reference = ReferenceOverview(path, kColumns);
  ASSERT_EQ(result->Columns.size(), reference.size());
  EXPECT_NEAR(result->LengthSeconds, seconds, 0.1);
  int differing = 0;
  float worst = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) {
    ASSERT_FALSE(result->Columns[i].IsEmpty()) << "column " << i;
    const float step = std::max(std::abs(result->Columns[i].Min - reference[i].Min),
                                std::abs(result->Columns[i].Max - reference[i].Max));
    // Counted for the printed figures only; the test passes or fails on the worst difference.
    if (step > 1e-4F) ++differing;
    worst = std::max(worst, step);
  }
  // Printed before the check, so the figures also appear when it fails.
  std::printf("[ figures  ] %s: %d of %zu columns differ, by at most %.4f\n", c.label, differing, kColumns, worst);
  EXPECT_LT(worst, 0.02F);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveformReaderCompressedTest,
                         ::testing::Values(CompressedCase{"mp3", "mp3", "-c:a libmp3lame -b:a 128k"},
                                           CompressedCase{"ogg", "ogg", "-c:a libvorbis -q:a 4"},
                                           CompressedCase{"m4a", "m4a", "-c:a aac -b:a 128k"}),
                         [](const auto& param) { return std::string(param.param.label); });

TEST(WaveformReaderFaultTest, AFileThatIsNoAudioFailsWithAReason) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("not.wav"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("this is no audio at all");
  // Closing flushes the buffered text to disk before the reader opens the file.
  f.close();
  const auto result = ReadWaveform(path, 100);
  EXPECT_FALSE(result.Ok());
  EXPECT_FALSE(result.Reason().isEmpty());
}

TEST(WaveformReaderFaultTest, ACancelledReadReturnsNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("long.wav"));
  ASSERT_TRUE(testing::WriteTestWav(path, 44100, 2, testing::Sine(440, 60, 44100, 2)));
  // Set before the call, so the outcome doesn't depend on timing; the file itself is a valid WAV.
  std::atomic<bool> cancel{true};
  EXPECT_FALSE(ReadWaveform(path, 100, 4, &cancel).Ok());
}

}  // namespace
}  // namespace vt::audio
