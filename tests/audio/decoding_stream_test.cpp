#include "audio/decoding_stream.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/audio/audio_fixtures.h"

namespace vt::audio {
namespace {

using namespace vt::audio::testing;

// One folder of fixtures for the whole suite: a 2 s stereo 440 Hz tone in several formats.
class DecodingFixtures : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    s_dir = new QTemporaryDir();
    ASSERT_TRUE(WriteTestWav(Path(u"tone.wav"), 44100, 2, Sine(440, 2.0, 44100, 2)));
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  static QString Path(QStringView name) { return s_dir->filePath(name.toString()); }

 protected:
  static QTemporaryDir* s_dir;
};
QTemporaryDir* DecodingFixtures::s_dir = nullptr;

struct FormatCase {
  const char* label;
  const char* fileName;
  QStringList ffmpegArgs;
  StreamType type;
  double lengthTolerance;  // seconds; raw ADTS has no length in its header
};

class DecodeFormatTest : public DecodingFixtures, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DecodeFormatTest, DecodesTheToneWithItsFacts) {
  const FormatCase& c = GetParam();
  const QString path = Path(QString::fromLatin1(c.fileName));
  QStringList args = {QStringLiteral("-i"), Path(u"tone.wav")};
  args += c.ffmpegArgs;
  args += path;
  ASSERT_TRUE(Ffmpeg(args)) << c.label;

  OpenResult opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Stream) << opened.Detail.toStdString();
  DecodingStream& s = *opened.Stream;
  EXPECT_EQ(s.Type(), c.type);
  EXPECT_EQ(s.SampleRate(), 44100);
  EXPECT_EQ(s.Channels(), 2);
  EXPECT_EQ(s.FileSize(), QFileInfo(path).size());
  EXPECT_NEAR(s.LengthSeconds(), 2.0, c.lengthTolerance);
  EXPECT_TRUE(s.Active());

  bool overrun = false;
  const std::vector<std::int16_t> pcm = PullAll(s, 10001 * 2 - 1, &overrun);  // odd: must round down to frames
  EXPECT_FALSE(overrun);
  EXPECT_EQ(pcm.size() % 2, 0u);
  EXPECT_FALSE(s.Active());
  EXPECT_NEAR(double(pcm.size()) / 2 / 44100, 2.0, 0.06);
  EXPECT_NEAR(DominantFrequency(Channel(pcm, 2, 1), 44100), 440.0, 440.0 * 0.005);
  // Read to the end, the length is what was decoded.
  EXPECT_NEAR(s.LengthSeconds(), double(pcm.size()) / 2 / 44100, 1e-9);

  // A second pass from 0 delivers the same samples.
  ASSERT_TRUE(s.Seek(0));
  EXPECT_TRUE(s.Active());
  EXPECT_EQ(PullAll(s), pcm);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeFormatTest,
    ::testing::Values(
        FormatCase{"wav", "t.wav", {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}, StreamType::Other, 1e-6},
        FormatCase{"mp3", "t.mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, StreamType::Mp3, 0.06},
        FormatCase{"ogg", "t.ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, StreamType::Ogg, 0.01},
        FormatCase{"m4a", "t.m4a", {QStringLiteral("-c:a"), QStringLiteral("aac")}, StreamType::Mp4, 0.03},
        FormatCase{"wma", "t.wma", {QStringLiteral("-c:a"), QStringLiteral("wmav2")}, StreamType::Wma, 0.1},
        FormatCase{"adts", "t.aac", {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"),
                                     QStringLiteral("adts")}, StreamType::Other, 0.5},
        FormatCase{"flac", "t.flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}, StreamType::Other, 1e-6}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(DecodingFixtures, SeekLandsOnTheAskedSecond) {
  // A tone whose frequency steps every half second tells where the stream stands.
  std::vector<std::int16_t> pcm;
  for (int step = 0; step < 4; ++step) {
    const auto part = Sine(300 + 200 * step, 0.5, 44100, 1);
    pcm.insert(pcm.end(), part.begin(), part.end());
  }
  const QString path = Path(u"steps.wav");
  ASSERT_TRUE(WriteTestWav(path, 44100, 1, pcm));
  OpenResult opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Stream);
  ASSERT_TRUE(opened.Stream->Seek(1.0));
  EXPECT_DOUBLE_EQ(opened.Stream->PositionSeconds(), 1.0);
  std::vector<std::int16_t> rest = PullAll(*opened.Stream);
  ASSERT_EQ(rest.size(), pcm.size() / 2);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), pcm.begin() + std::ptrdiff_t(pcm.size() / 2)));
}

TEST_F(DecodingFixtures, TagSourcesKeepTheirFormatsKeySpellings) {
  const QStringList meta = {QStringLiteral("-metadata"), QStringLiteral("title=Song"),
                            QStringLiteral("-metadata"), QStringLiteral("artist=Band"),
                            QStringLiteral("-metadata"), QStringLiteral("album=Record"),
                            QStringLiteral("-metadata"), QStringLiteral("date=2004"),
                            QStringLiteral("-metadata"), QStringLiteral("comment=Notes"),
                            QStringLiteral("-metadata"), QStringLiteral("track=3/12")};
  struct Case {
    const char* file;
    const char* codec;
    QStringList expected;
  };
  const Case cases[] = {
      {"tag.ogg", "libvorbis",
       {QStringLiteral("title=Song"), QStringLiteral("artist=Band"), QStringLiteral("album=Record"),
        QStringLiteral("date=2004"), QStringLiteral("DESCRIPTION=Notes"), QStringLiteral("TRACKNUMBER=3/12")}},
      {"tag.m4a", "aac",
       {QStringLiteral("title=Song"), QStringLiteral("artist=Band"), QStringLiteral("album=Record"),
        QStringLiteral("date=2004"), QStringLiteral("comment=Notes"), QStringLiteral("track=3/12")}},
      {"tag.wma", "wmav2",
       {QStringLiteral("Title=Song"), QStringLiteral("Author=Band"), QStringLiteral("WM/AlbumTitle=Record"),
        QStringLiteral("Description=Notes"), QStringLiteral("WM/TrackNumber=3/12"), QStringLiteral("WM/Year=2004")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = Path(QString::fromLatin1(c.file));
    QStringList args = {QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-t"), QStringLiteral("0.5"),
                        QStringLiteral("-c:a"), QString::fromLatin1(c.codec)};
    ASSERT_TRUE(Ffmpeg(args + meta + QStringList{path}));
    OpenResult opened = DecodingStream::Open(path);
    ASSERT_TRUE(opened.Stream);
    const QStringList& got = opened.Stream->Tags().NameValues;
    for (const QString& e : c.expected) {
      EXPECT_TRUE(got.contains(e)) << e.toStdString() << " in " << got.join(u'|').toStdString();
    }
    EXPECT_TRUE(opened.Stream->Tags().Id3v2.isEmpty());
  }
}

TEST_F(DecodingFixtures, Mp3HandsOverBothRawId3Blocks) {
  const QString path = Path(u"tag.mp3");
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-t"), QStringLiteral("0.5"),
                      QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-metadata"),
                      QStringLiteral("title=Song"), QStringLiteral("-write_id3v1"), QStringLiteral("1"), path}));
  OpenResult opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Stream);
  EXPECT_EQ(opened.Stream->Type(), StreamType::Mp3);
  const TagSources& tags = opened.Stream->Tags();
  ASSERT_GE(tags.Id3v2.size(), 10);
  EXPECT_TRUE(tags.Id3v2.startsWith("ID3"));
  const auto* h = reinterpret_cast<const unsigned char*>(tags.Id3v2.constData());
  EXPECT_EQ(tags.Id3v2.size(), 10 + ((h[6] << 21) | (h[7] << 14) | (h[8] << 7) | h[9]));
  EXPECT_TRUE(tags.Id3v2.contains("Song"));
  ASSERT_EQ(tags.Id3v1.size(), 128);
  EXPECT_TRUE(tags.Id3v1.startsWith("TAGSong"));
  EXPECT_TRUE(tags.NameValues.isEmpty());
}

TEST_F(DecodingFixtures, PrescanCountsAnMp3WithoutFrameIndex) {
  // Without the encoder's info frame the header tells nothing reliable about the length.
  const QString path = Path(u"noxing.mp3");
  const auto pcm = Sine(440, 3.0, 44100, 1);
  ASSERT_TRUE(WriteTestWav(Path(u"three.wav"), 44100, 1, pcm));
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Path(u"three.wav"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                      QStringLiteral("-q:a"), QStringLiteral("9"), QStringLiteral("-write_xing"), QStringLiteral("0"),
                      path}));
  OpenResult opened = DecodingStream::Open(path, OpenOptions{.Prescan = true});
  ASSERT_TRUE(opened.Stream);
  const double prescanned = opened.Stream->LengthSeconds();
  const std::size_t frames = PullAll(*opened.Stream).size();
  EXPECT_NEAR(prescanned, double(frames) / 44100, 0.03);
  EXPECT_NEAR(prescanned, 3.0, 0.06);
}

// Inputs that are no audio must fail at opening, or end cleanly; never crash or hang.
struct BadInputCase {
  const char* label;
  bool mayOpen;  // a damaged but real file may open and then end early
  std::function<bool(const QString& path, const QString& goodMp3)> make;
};

class BadInputTest : public DecodingFixtures, public ::testing::WithParamInterface<BadInputCase> {
 public:
  static void SetUpTestSuite() {
    DecodingFixtures::SetUpTestSuite();
    ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-c:a"),
                        QStringLiteral("libmp3lame"), Path(u"good.mp3")}));
  }
};

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray RandomBytes(qsizetype n, quint32 seed) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator gen(seed);
  for (char& c : b) c = char(gen.generate() & 0xFF);
  return b;
}

QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_P(BadInputTest, FailsOrEndsCleanly) {
  const BadInputCase& c = GetParam();
  const QString path = Path(QString::fromLatin1(c.label));
  ASSERT_TRUE(c.make(path, Path(u"good.mp3")));
  OpenResult opened = DecodingStream::Open(path);
  if (!opened.Stream) {
    EXPECT_FALSE(opened.Detail.isEmpty());
    return;
  }
  ASSERT_TRUE(c.mayOpen) << "opened: " << c.label;
  const std::vector<std::int16_t> pcm = PullAll(*opened.Stream);
  EXPECT_FALSE(opened.Stream->Active());
  EXPECT_LE(pcm.size(), std::size_t(44100 * 2 * 2 + 4096));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    ::testing::Values(
        BadInputCase{"random", false, [](const QString& p, const QString&) { return WriteBytes(p, RandomBytes(65536, 7)); }},
        BadInputCase{"random_mp3_name.mp3", false,
                     [](const QString& p, const QString&) { return WriteBytes(p, RandomBytes(65536, 11)); }},
        BadInputCase{"empty", false, [](const QString& p, const QString&) { return WriteBytes(p, {}); }},
        BadInputCase{"id3_header_only.mp3", false,
                     [](const QString& p, const QString&) {
                       return WriteBytes(p, QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10));
                     }},
        BadInputCase{"truncated.mp3", true,
                     [](const QString& p, const QString& good) { return WriteBytes(p, FileBytes(good).left(5000)); }},
        BadInputCase{"garbage_middle.mp3", true,
                     [](const QString& p, const QString& good) {
                       QByteArray b = FileBytes(good);
                       const QByteArray junk = RandomBytes(b.size() / 3, 3);
                       b.replace(b.size() / 3, junk.size(), junk);
                       return WriteBytes(p, b);
                     }},
        BadInputCase{"folder", false, [](const QString& p, const QString&) { return QDir().mkpath(p); }},
        BadInputCase{"fifo", false,
                     [](const QString& p, const QString&) { return mkfifo(QFile::encodeName(p).constData(), 0600) == 0; }},
        BadInputCase{"missing", false, [](const QString&, const QString&) { return true; }},
        BadInputCase{"concat:x", false,
                     [](const QString& p, const QString&) { return WriteBytes(p, "ffconcat version 1.0\nfile good.mp3\n"); }},
        BadInputCase{"list.m3u8", false,
                     [](const QString& p, const QString&) {
                       return WriteBytes(p, "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:2,\ngood.mp3\n#EXT-X-ENDLIST\n");
                     }}),
    [](const auto& caseInfo) {
      std::string name = caseInfo.param.label;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST_F(DecodingFixtures, UnreadableFileFails) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const QString path = Path(u"locked.wav");
  ASSERT_TRUE(QFile::copy(Path(u"tone.wav"), path));
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
  EXPECT_FALSE(DecodingStream::Open(path).Stream);
}

}  // namespace
}  // namespace vt::audio
