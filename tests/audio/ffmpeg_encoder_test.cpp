// The built-in encoder on its own: every codec from several input rates and channel counts
// decodes to the same length (to the codec's padding) and tone, and each kind of failure is
// told through the result.
#include "audio/ffmpeg_encoder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "audio/decoding_stream.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/test_label.h"

namespace vt::audio {
namespace {

using namespace vt::audio::testing;
using namespace Qt::StringLiterals;

struct CodecCase {
  const char* label;
  BuiltInCodec codec;
  const char* file;
  int rate;
  int channels;
  int outputRate;   // asked for; 0 keeps the input's
  int decodedRate;  // what the file holds
  int bitRate;
  int extraFrames;  // end padding the decoder keeps (AAC's last frame), at decodedRate
};
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.label; }
class FfmpegEncoderCodecTest : public ::testing::TestWithParam<CodecCase> {};

TEST_P(FfmpegEncoderCodecTest, DecodesToTheSameLengthAndTone) {
  const CodecCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(c.file));
  const std::vector<std::int16_t> pcm = Sine(440, 1.5, c.rate, c.channels);
  auto started = FfmpegEncoder::Start({.Path = path, .Codec = c.codec, .SampleRate = c.rate,
                                                           .Channels = c.channels, .OutputSampleRate = c.outputRate,
                                                           .BitRate = c.bitRate,
                                                           .Metadata = {{QStringLiteral("title"), QStringLiteral("Tö")}}});
  ASSERT_TRUE(started.Ok()) << started.Reason().toStdString();
  // Blocks of an odd size, so that frames of the codec and blocks never line up.
  for (std::size_t at = 0; at < pcm.size();) {
    const std::size_t n = std::min<std::size_t>(pcm.size() - at, std::size_t(777 * c.channels));
    ASSERT_TRUE(started.Value()->Write(pcm.data() + at, n));
    at += n;
  }
  const EncodeResult result = started.Value()->Finish();
  ASSERT_TRUE(result.Ok()) << result.Reason().toStdString();

  auto opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Ok()) << opened.Reason().toStdString();
  EXPECT_EQ(opened.Value()->SampleRate(), c.decodedRate);
  EXPECT_EQ(opened.Value()->Channels(), c.channels);
  const std::vector<std::int16_t> decoded = PullAll(*opened.Value());
  const auto frames = std::int64_t(decoded.size()) / c.channels;
  const std::int64_t expected = std::llround(1.5 * c.decodedRate);
  EXPECT_GE(frames, expected - 1);
  EXPECT_LE(frames, expected + 1 + c.extraFrames);
  EXPECT_NEAR(DominantFrequency(Channel(decoded, c.channels, c.channels - 1), c.decodedRate), 440, 4.4);
  std::printf("[ figures  ] %s: %lld frames of %lld at %d Hz\n", c.label, static_cast<long long>(frames),
              static_cast<long long>(expected), c.decodedRate);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, FfmpegEncoderCodecTest,
    ::testing::Values(CodecCase{"AacStereo44k", BuiltInCodec::Aac, "a.m4a", 44100, 2, 0, 44100, 128000, 1024},
                      CodecCase{"AacMono22k", BuiltInCodec::Aac, "a.m4b", 22050, 1, 0, 22050, 32000, 1024},
                      // A rate AAC has no table for goes to the nearest one it has.
                      CodecCase{"AacAt37800ToNearest", BuiltInCodec::Aac, "a.m4a", 37800, 2, 0, 32000, 96000, 1024},
                      CodecCase{"FlacStereo48k", BuiltInCodec::Flac, "a.flac", 48000, 2, 0, 48000, 0, 0},
                      CodecCase{"FlacSixChannels", BuiltInCodec::Flac, "a.flac", 44100, 6, 0, 44100, 0, 0},
                      CodecCase{"OpusFrom44k", BuiltInCodec::Opus, "a.opus", 44100, 2, 48000, 48000, 64000, 0},
                      CodecCase{"OpusMonoFrom8k", BuiltInCodec::Opus, "a.opus", 8000, 1, 48000, 48000, 16000, 0}),
    test::LabelOf());

class FfmpegEncoderFailureTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
  QTemporaryDir m_dir;
};

TEST_F(FfmpegEncoderFailureTest, AnOutputThatCannotBeBegunIsNoEncoder) {
  struct Case {
    const char* label;
    FfmpegEncoderStart start;
    EncodeStatus status;
  };
  const Case cases[] = {
      {"missing folder", {.Path = m_dir.filePath(u"no/such/a.flac"_s), .Codec = BuiltInCodec::Flac}, EncodeStatus::WriteFailed},
      {"no channels", {.Path = m_dir.filePath(u"a.flac"_s), .Codec = BuiltInCodec::Flac, .Channels = 0}, EncodeStatus::StartFailed},
      {"no rate", {.Path = m_dir.filePath(u"a.opus"_s), .Codec = BuiltInCodec::Opus, .SampleRate = 0}, EncodeStatus::StartFailed},
  };
  for (const Case& c : cases) {
    const auto started = FfmpegEncoder::Start(c.start);
    EXPECT_FALSE(started.Ok()) << c.label;
    EXPECT_EQ(started.Error().Status, c.status) << c.label;
    EXPECT_FALSE(started.Reason().isEmpty()) << c.label;
  }
  EXPECT_FALSE(QFile::exists(m_dir.filePath(u"a.flac"_s)));
}

// A full disk: the writes fail, the result tells, and later writes are refused.
TEST_F(FfmpegEncoderFailureTest, AFullDiskIsAWriteFailure) {
  if (!QFile::exists(u"/dev/full"_s)) GTEST_SKIP() << "no /dev/full";
  auto started =
      FfmpegEncoder::Start({.Path = u"/dev/full"_s, .ShownAs = u"shown.flac"_s, .Codec = BuiltInCodec::Flac});
  // The header may already fail; else the samples or the trailer do.
  if (!started.Ok()) {
    EXPECT_EQ(started.Error().Status, EncodeStatus::WriteFailed);
    return;
  }
  const std::vector<std::int16_t> pcm = Sine(440, 5, 44100, 2);
  bool refused = false;
  for (int round = 0; round < 20 && !refused; ++round) refused = !started.Value()->Write(pcm.data(), pcm.size());
  const EncodeResult result = started.Value()->Finish();
  EXPECT_EQ(result.Error().Status, EncodeStatus::WriteFailed);
  EXPECT_TRUE(result.Reason().contains(u"shown.flac"_s)) << result.Reason().toStdString();
  EXPECT_FALSE(started.Value()->Write(pcm.data(), 2));
  EXPECT_EQ(started.Value()->Finish().Error().Status, EncodeStatus::WriteFailed);  // once only
}

// An output removed before the end (another program, a cleaner) leaves nothing to name: a
// failure, not a converted file. FLAC ends on the open file and finds it gone; MP4 reopens it by
// name to put the index in front, and cannot.
TEST_F(FfmpegEncoderFailureTest, AnOutputGoneBeforeTheEndIsAFailure) {
  const std::pair<BuiltInCodec, EncodeStatus> cases[] = {{BuiltInCodec::Flac, EncodeStatus::NoOutput},
                                                         {BuiltInCodec::Aac, EncodeStatus::WriteFailed}};
  for (const auto& [codec, status] : cases) {
    const QString path = m_dir.filePath(u"gone"_s);
    auto started = FfmpegEncoder::Start({.Path = path, .Codec = codec, .BitRate = 64000});
    ASSERT_TRUE(started.Ok());
    const std::vector<std::int16_t> pcm = Sine(440, 0.5, 44100, 2);
    ASSERT_TRUE(started.Value()->Write(pcm.data(), pcm.size()));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(started.Value()->Finish().Error().Status, status) << int(codec);
  }
}

// Destroyed without Finish (a cancelled item), the file is still completed and readable.
TEST_F(FfmpegEncoderFailureTest, DestroyedUnfinishedItCompletesTheFile) {
  const QString path = m_dir.filePath(u"cut.flac"_s);
  {
    auto started = FfmpegEncoder::Start({.Path = path, .Codec = BuiltInCodec::Flac});
    ASSERT_TRUE(started.Ok());
    const std::vector<std::int16_t> pcm = Sine(440, 0.5, 44100, 2);
    ASSERT_TRUE(started.Value()->Write(pcm.data(), pcm.size()));
  }
  EXPECT_NEAR(ProbeDuration(path), 0.5, 0.001);
}

}  // namespace
}  // namespace vt::audio
