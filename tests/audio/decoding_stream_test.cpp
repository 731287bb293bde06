/*
 * Checks DecodingStream from the outside: open a file, read its facts, pull every sample, seek,
 * pull again. Most inputs are made on the spot, by hand-written WAV headers or by running ffmpeg
 * on one shared 440 Hz tone, and are judged by length, frequency or exact samples. The fixture
 * folder lives in a static pointer that each suite creates before its first test and deletes after
 * its last, so tests of one suite see each other's files and need distinct names. The later tests
 * feed vanished, replaced, damaged, foreign and unreadable files, where a refused open or an early
 * end is the right outcome and a crash, a hang or endless sound is not.
 */
#include "audio/decoding_stream.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRandomGenerator>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/audio/audio_fixtures.h"
#include "tests/support/test_label.h"

namespace vt::audio {
namespace {

using namespace vt::audio::testing;

// One folder of fixtures for the whole suite: a 2 s stereo 440 Hz tone in several formats.
class DecodingFixtures : public ::testing::Test {
 public:
  // GoogleTest calls this once for each suite derived from the fixture, so every suite gets its
  // own folder and its own tone.wav. The single static pointer is enough because suites run one
  // after another in a process.
  static void SetUpTestSuite() {
    s_dir = new QTemporaryDir();
    ASSERT_TRUE(WriteTestWav(Path(u"tone.wav"), 44100, 2, Sine(440, 2.0, 44100, 2)));
  }
  static void TearDownTestSuite() {
    // Deleting the QTemporaryDir also removes the folder with all fixtures in it. Files needed by
    // a test must therefore not outlive its suite.
    delete s_dir;
    s_dir = nullptr;
  }
  // Only builds the name; the file need not exist. It dereferences s_dir, so it may be called only
  // between SetUpTestSuite and TearDownTestSuite.
  static QString Path(QStringView name) { return s_dir->filePath(name.toString()); }

 protected:
  static QTemporaryDir* s_dir;
};
QTemporaryDir* DecodingFixtures::s_dir = nullptr;

// One encoding of the shared tone. The label becomes part of the test's name, so it may hold only
// letters, digits and underscores; fileName must be unique within the suite because the folder is
// shared.
struct FormatCase {
  const char* label;
  const char* fileName;
  // Placed after the input and before the output path, where ffmpeg reads them as options of the
  // output.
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

  auto opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Ok()) << opened.Reason().toStdString();
  // The reference points into the opened result, which therefore has to stay alive to the end of
  // the test.
  DecodingStream& s = *opened.Value();
  EXPECT_EQ(s.Type(), c.type);
  EXPECT_EQ(s.SampleRate(), 44100);
  EXPECT_EQ(s.Channels(), 2);
  EXPECT_EQ(s.FileSize(), QFileInfo(path).size());
  // Taken before anything is read, so this is the length known at opening. It is compared again
  // after the last sample, with a far smaller tolerance.
  EXPECT_NEAR(s.LengthSeconds(), 2.0, c.lengthTolerance);
  EXPECT_TRUE(s.Active());

  bool overrun = false;
  // The count asked for is 20001 samples, so a stereo stream may deliver at most 20000, which is
  // 10000 frames. A stream that rounded up to 20002 would overwrite the guard value at index 20001
  // and set overrun.
  const std::vector<std::int16_t> pcm = PullAll(s, 10001 * 2 - 1, &overrun);  // odd: must round down to frames
  EXPECT_FALSE(overrun);
  EXPECT_EQ(pcm.size() % 2, 0u);
  EXPECT_FALSE(s.Active());
  // Two seconds of stereo are 176400 samples. The tolerance of 0.06 s, 2646 frames, leaves room
  // for the padding that lossy codecs add at the ends.
  EXPECT_NEAR(double(pcm.size()) / 2 / 44100, 2.0, 0.06);
  // Measures the second channel, so a decoder that fills only the first one is noticed. The
  // allowed deviation is 2.2 Hz, far less than a wrong sample rate would cause.
  EXPECT_NEAR(DominantFrequency(Channel(pcm, 2, 1), 44100), 440.0, 440.0 * 0.005);
  // Read to the end, the length is what was decoded.
  EXPECT_NEAR(s.LengthSeconds(), double(pcm.size()) / 2 / 44100, 1e-9);

  // A second pass from 0 delivers the same samples.
  ASSERT_TRUE(s.Seek(0));
  // A successful seek has to bring a stream that had run to its end back to the active state, or a
  // reader that loops on Active() would get nothing from the second pass.
  EXPECT_TRUE(s.Active());
  // This pass uses the default block of 10000 samples instead of 20001, so equality also shows
  // that the samples do not depend on how the reads are cut.
  EXPECT_EQ(PullAll(s), pcm);
}

// A tolerance of 1e-6 s is less than one frame, which lasts about 2.3e-5 s, so those formats must
// report the length exactly. The other formats get between 0.01 s and 0.5 s. WAV in all its
// codings and raw ADTS are expected as StreamType::Other.
INSTANTIATE_TEST_SUITE_P(
    Formats, DecodeFormatTest,
    ::testing::Values(
        FormatCase{"wav", "t.wav", {QStringLiteral("-c:a"), QStringLiteral("pcm_s16le")}, StreamType::Other, 1e-6},
        FormatCase{"wav24", "t24.wav", {QStringLiteral("-c:a"), QStringLiteral("pcm_s24le")}, StreamType::Other, 1e-6},
        FormatCase{"wavFloat", "tf.wav", {QStringLiteral("-c:a"), QStringLiteral("pcm_f32le")}, StreamType::Other,
                   1e-6},
        FormatCase{"wavAdpcm", "ta.wav", {QStringLiteral("-c:a"), QStringLiteral("adpcm_ima_wav")}, StreamType::Other,
                   0.03},
        FormatCase{"mp3", "t.mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}, StreamType::Mp3, 0.06},
        FormatCase{"ogg", "t.ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, StreamType::Ogg, 0.01},
        FormatCase{"m4a", "t.m4a", {QStringLiteral("-c:a"), QStringLiteral("aac")}, StreamType::Mp4, 0.03},
        FormatCase{"wma", "t.wma", {QStringLiteral("-c:a"), QStringLiteral("wmav2")}, StreamType::Wma, 0.1},
        FormatCase{"adts", "t.aac", {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"),
                                     QStringLiteral("adts")}, StreamType::Other, 0.5},
        FormatCase{"flac", "t.flac", {QStringLiteral("-c:a"), QStringLiteral("flac")}, StreamType::Flac, 1e-6}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(DecodingFixtures, SeekLandsOnTheAskedSecond) {
  // A tone whose frequency steps every half second tells where the stream stands.
  std::vector<std::int16_t> pcm;
  // Gives 300, 500, 700 and 900 Hz, each for 22050 samples, 88200 in all. Second 1.0 is thus
  // sample 44100, where the 700 Hz part begins.
  for (int step = 0; step < 4; ++step) {
    const auto part = Sine(300 + 200 * step, 0.5, 44100, 1);
    pcm.insert(pcm.end(), part.begin(), part.end());
  }
  const QString path = Path(u"steps.wav");
  ASSERT_TRUE(WriteTestWav(path, 44100, 1, pcm));
  auto opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Ok());
  ASSERT_TRUE(opened.Value()->Seek(1.0));
  EXPECT_DOUBLE_EQ(opened.Value()->PositionSeconds(), 1.0);
  std::vector<std::int16_t> rest = PullAll(*opened.Value());
  // The sizes must agree before the comparison below: std::equal is given only the start of the
  // second range and would run past the end of pcm if rest were longer.
  ASSERT_EQ(rest.size(), pcm.size() / 2);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), pcm.begin() + std::ptrdiff_t(pcm.size() / 2)));
}

// The label also names the WAV file of the case. The seek times are not whole numbers of frames,
// so the result depends on rounding: 2.3456 s at 44100 Hz is frame 103440.96, taken as 103441.
struct PcmWavCase {
  const char* label;
  int rate;
  int channels;
  double seekSeconds;
};

class PcmWavTest : public DecodingFixtures, public ::testing::WithParamInterface<PcmWavCase> {};

// PCM in a WAV file comes in large packets: the samples are still exactly the file's, across
// the packets and from a seek to a frame inside one.
TEST_P(PcmWavTest, ComesOutSampleExactAcrossPacketsAndAfterASeek) {
  const PcmWavCase& c = GetParam();
  // An amplitude of 0.3 peaks at about 9830, which leaves room for the up to 96 added below
  // without overflowing 16 bits.
  std::vector<std::int16_t> pcm = Sine(440, 5.0, c.rate, c.channels, 0.3);
  // Every sample its own value, so that a shifted or repeated stretch cannot pass.
  for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = std::int16_t(pcm[i] + std::int16_t(i % 97));
  const QString path = Path(QString::fromLatin1(c.label) + QStringLiteral(".wav"));
  ASSERT_TRUE(WriteTestWav(path, c.rate, c.channels, pcm));
  auto opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Ok()) << opened.Reason().toStdString();
  // The block is 3000 whole frames whatever the channel count, for example 18000 samples with six
  // channels. Comparing the vectors checks length and content together.
  EXPECT_EQ(PullAll(*opened.Value(), 3000 * std::size_t(c.channels)), pcm);

  ASSERT_TRUE(opened.Value()->Seek(c.seekSeconds));
  // The expected position is the nearest frame, turned into a sample index. For six channels,
  // 4.0003 s at 48000 Hz is frame 192014.4, so 192014, and the sample index is 1152084.
  const std::size_t from = std::size_t(std::llround(c.seekSeconds * c.rate)) * std::size_t(c.channels);
  const std::vector<std::int16_t> rest = PullAll(*opened.Value());
  ASSERT_EQ(rest.size(), pcm.size() - from);
  EXPECT_TRUE(std::equal(rest.begin(), rest.end(), pcm.begin() + std::ptrdiff_t(from)));
}

INSTANTIATE_TEST_SUITE_P(Cases, PcmWavTest,
                         ::testing::Values(PcmWavCase{"stereo44k", 44100, 2, 2.3456},
                                           PcmWavCase{"mono22k", 22050, 1, 0.7771},
                                           PcmWavCase{"sixChannels48k", 48000, 6, 4.0003}),
                         vt::test::LabelOf());

// MP3 data in a WAV file whose header says PCM is found for what it is, as FFmpeg finds it,
// although fewer of its packets are looked at: it decodes to the tone, not to noise.
TEST_F(DecodingFixtures, Mp3InAWavLabelledPcmIsFound) {
  // At 320 kbit/s two seconds take about 80000 bytes. Read as 16-bit stereo PCM, 176400 bytes a
  // second, that would be under half a second, so the length alone tells the two readings apart.
  const QString mp3 = Path(u"labelled.mp3");
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                      QStringLiteral("-b:a"), QStringLiteral("320k"), mp3}));
  QFile in(mp3);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly));
  const QByteArray data = in.readAll();
  // The header of 16-bit stereo PCM, then the MP3 file as its data.
  const QString path = Path(u"labelled.wav");
  QFile out(path);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // Writes the lowest byte first, as WAV requires, whatever the byte order of the host. For
  // example 44100, which is 0xAC44, goes out as 44 AC 00 00.
  const auto le = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.putChar(char(v >> (8 * i)));
  };
  out.write("RIFF", 4);
  // The RIFF size counts what follows its own field: 4 bytes of "WAVE", 24 of the format chunk and
  // 8 of the data chunk's head make 36, plus the data.
  le(std::uint32_t(36 + data.size()), 4);
  out.write("WAVEfmt ", 8);
  // In order: chunk size 16, format 1 for PCM, 2 channels, 44100 frames a second, 176400 bytes a
  // second, 4 bytes a frame, 16 bits a sample. All of it is deliberately false for the MP3 data
  // that follows.
  le(16, 4), le(1, 2), le(2, 2), le(44100, 4), le(44100 * 4, 4), le(4, 2), le(16, 2);
  out.write("data", 4);
  le(std::uint32_t(data.size()), 4);
  out.write(data);
  // QFile buffers its writes, so the file has to be closed before the decoder opens it, or the end
  // of the data could still be missing.
  out.close();

  auto opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Ok()) << opened.Reason().toStdString();
  const std::vector<std::int16_t> pcm = PullAll(*opened.Value());
  // As PCM the data would last 0.46 s; as MP3 it is the 2 s tone.
  EXPECT_NEAR(double(pcm.size()) / 2 / 44100, 2.0, 0.1);
  EXPECT_NEAR(DominantFrequency(Channel(pcm, 2, 0), 44100), 440.0, 440.0 * 0.01);
}

// Linux keeps the data of a removed file reachable through an open descriptor. The failing Seek(0)
// therefore demands that a new pass looks the path up again instead of quietly going on with the
// old data.
TEST_F(DecodingFixtures, SecondPassAfterTheFileVanishedEndsCleanly) {
  const QString path = Path(u"vanishing.wav");
  ASSERT_TRUE(QFile::copy(Path(u"tone.wav"), path));
  auto opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Ok());
  std::vector<std::int16_t> block(4096);
  EXPECT_EQ(opened.Value()->Read(block.data(), block.size()), block.size());
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_FALSE(opened.Value()->Seek(0));
  // After the failed seek the stream counts as ended: no samples left over from the first pass may
  // come out, and a further seek to another position fails as well.
  EXPECT_EQ(opened.Value()->Read(block.data(), block.size()), 0u);
  EXPECT_FALSE(opened.Value()->Active());
  EXPECT_FALSE(opened.Value()->Seek(1.0));
}

TEST_F(DecodingFixtures, SecondPassOfAFileReplacedByAnotherFormatEndsCleanly) {
  const QString path = Path(u"replaced.wav");
  ASSERT_TRUE(QFile::copy(Path(u"tone.wav"), path));
  auto opened = DecodingStream::Open(path);
  ASSERT_TRUE(opened.Ok());
  DecodingStream& s = *opened.Value();
  std::vector<std::int16_t> block(4096);
  EXPECT_EQ(s.Read(block.data(), block.size()), block.size());
  ASSERT_TRUE(QFile::remove(path));
  // The new file is a valid WAV under the same path, but mono at 22050 Hz. The seek must fail
  // because of the changed format, not because the file cannot be read.
  ASSERT_TRUE(WriteTestWav(path, 22050, 1, Sine(440, 1.0, 22050, 1)));
  // Whoever reads on (time-stretcher, mixer, encoder) was set up for the first format.
  EXPECT_FALSE(s.Seek(0));
  // The facts reported still describe the file as first opened, although the path now holds
  // something else.
  EXPECT_EQ(s.SampleRate(), 44100);
  EXPECT_EQ(s.Channels(), 2);
  EXPECT_EQ(s.Read(block.data(), block.size()), 0u);
  EXPECT_FALSE(s.Active());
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
  // The same six metadata arguments go into each container, yet the expected names differ: the
  // artist is ARTIST in Ogg, artist in M4A and Author in WMA. The tag reader must pass these on
  // unchanged instead of mapping them to one spelling.
  const Case cases[] = {
      // Vorbis comment keys are case-insensitive; they come in capitals.
      {"tag.ogg", "libvorbis",
       {QStringLiteral("TITLE=Song"), QStringLiteral("ARTIST=Band"), QStringLiteral("ALBUM=Record"),
        QStringLiteral("DATE=2004"), QStringLiteral("DESCRIPTION=Notes"), QStringLiteral("TRACKNUMBER=3/12")}},
      {"tag.m4a", "aac",
       {QStringLiteral("title=Song"), QStringLiteral("artist=Band"), QStringLiteral("album=Record"),
        QStringLiteral("date=2004"), QStringLiteral("comment=Notes"), QStringLiteral("track=3/12")}},
      {"tag.wma", "wmav2",
       {QStringLiteral("Title=Song"), QStringLiteral("Author=Band"), QStringLiteral("WM/AlbumTitle=Record"),
        QStringLiteral("Description=Notes"), QStringLiteral("WM/TrackNumber=3/12"), QStringLiteral("date=2004")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = Path(QString::fromLatin1(c.file));
    QStringList args = {QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-t"), QStringLiteral("0.5"),
                        QStringLiteral("-c:a"), QString::fromLatin1(c.codec)};
    ASSERT_TRUE(Ffmpeg(args + meta + QStringList{path}));
    auto opened = DecodingStream::Open(path, {.ReadTags = true});
    ASSERT_TRUE(opened.Ok());
    // A reference into the stream's own tags, valid while opened lives, which is until the end of
    // this round of the loop.
    const QStringList& got = opened.Value()->Tags().NameValues;
    // Only presence is asked for, so the order is free and additional entries, such as one naming
    // the encoding software, do no harm.
    for (const QString& e : c.expected) {
      EXPECT_TRUE(got.contains(e)) << e.toStdString() << " in " << got.join(u'|').toStdString();
    }
    EXPECT_TRUE(opened.Value()->Tags().Id3v2.isEmpty());
  }
}

TEST_F(DecodingFixtures, Mp3HandsOverBothRawId3Blocks) {
  const QString path = Path(u"tag.mp3");
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-t"), QStringLiteral("0.5"),
                      QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-metadata"),
                      QStringLiteral("title=Song"), QStringLiteral("-write_id3v1"), QStringLiteral("1"), path}));
  auto opened = DecodingStream::Open(path, {.ReadTags = true});
  ASSERT_TRUE(opened.Ok());
  EXPECT_EQ(opened.Value()->Type(), StreamType::Mp3);
  const TagSources& tags = opened.Value()->Tags();
  // Must be an assertion that stops the test, since the size computed below reads bytes 6 to 9 of
  // the block.
  ASSERT_GE(tags.Id3v2.size(), 10);
  EXPECT_TRUE(tags.Id3v2.startsWith("ID3"));
  const auto* h = reinterpret_cast<const unsigned char*>(tags.Id3v2.constData());
  // An ID3v2 header stores the size in four bytes of seven bits each, without counting its own 10
  // bytes. For example the bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the whole block has 267
  // bytes.
  EXPECT_EQ(tags.Id3v2.size(), 10 + ((h[6] << 21) | (h[7] << 14) | (h[8] << 7) | h[9]));
  EXPECT_TRUE(tags.Id3v2.contains("Song"));
  // An ID3v1 block has a fixed size of 128 bytes: the letters TAG, then the title, which is why
  // the two stand side by side in the next check.
  ASSERT_EQ(tags.Id3v1.size(), 128);
  EXPECT_TRUE(tags.Id3v1.startsWith("TAGSong"));
  // An MP3 delivers its tags only as raw blocks; the name=value list used for the other formats
  // stays empty, so no tag arrives twice.
  EXPECT_TRUE(tags.NameValues.isEmpty());
}

struct PrescanCase {
  const char* label;
  const char* file;
  QStringList ffmpegArgs;
};

class PrescanTest : public DecodingFixtures, public ::testing::WithParamInterface<PrescanCase> {};

TEST_P(PrescanTest, GivesTheDecodedLengthOrKeepsTheHeadersBetterOne) {
  const PrescanCase& c = GetParam();
  const QString source = Path(u"three.wav");
  ASSERT_TRUE(WriteTestWav(source, 44100, 1, Sine(440, 3.0, 44100, 1)));
  const QString path = Path(QString::fromLatin1(c.file));
  ASSERT_TRUE(Ffmpeg(QStringList{QStringLiteral("-i"), source} + c.ffmpegArgs + QStringList{path}));
  // Opened first without the prescan to learn what the header alone claims; that error is the
  // yardstick for the second opening.
  const auto plain = DecodingStream::Open(path);
  ASSERT_TRUE(plain.Ok());
  const double header = plain.Value()->LengthSeconds();
  auto opened = DecodingStream::Open(path, OpenOptions{.Prescan = true});
  ASSERT_TRUE(opened.Ok());
  const double prescanned = opened.Value()->LengthSeconds();
  // The source is mono, so samples and frames are the same number and no division by channels is
  // needed.
  const double decoded = double(PullAll(*opened.Value()).size()) / 44100;
  // The prescan may miss the decoded length by 2 ms, or by as much as the header does if that is
  // more. With a header that is 0.03 s off, 0.03 s is accepted; with an exact header only 2 ms
  // are, which is 88 frames.
  EXPECT_LE(std::abs(prescanned - decoded), std::max(0.002, std::abs(header - decoded) + 1e-9))
      << "header " << header << " prescan " << prescanned << " decoded " << decoded;
  EXPECT_NEAR(prescanned, 3.0, 0.06);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PrescanTest,
    ::testing::Values(
        // Without the encoder's info frame the header of an MP3 tells nothing reliable.
        PrescanCase{"mp3_without_info_frame", "noxing.mp3",
                    {QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-q:a"), QStringLiteral("9"),
                     QStringLiteral("-write_xing"), QStringLiteral("0")}},
        PrescanCase{"mp3", "xing.mp3", {QStringLiteral("-c:a"), QStringLiteral("libmp3lame")}},
        PrescanCase{"raw_aac", "raw.aac",
                    {QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-f"), QStringLiteral("adts")}},
        PrescanCase{"wma", "p.wma", {QStringLiteral("-c:a"), QStringLiteral("wmav2")}},
        PrescanCase{"ogg", "p.ogg", {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// Inputs that are no audio must fail at opening, or end cleanly; never crash or hang.
struct BadInputCase {
  // Also the name of the file that is created, so the extension is part of the input. The
  // characters a test name cannot hold are replaced when the name is built below.
  const char* label;
  bool mayOpen;  // a damaged but real file may open and then end early
  // Creates the input at path and returns false if that did not work, so a fixture that could not
  // be made is not mistaken for a decoder that refused it. The second argument is an intact MP3 to
  // damage.
  std::function<bool(const QString& path, const QString& goodMp3)> make;
};

class BadInputTest : public DecodingFixtures, public ::testing::WithParamInterface<BadInputCase> {
 public:
  // Hides the base version, so it has to call it first: the folder and tone.wav must exist before
  // good.mp3 can be made from them. The teardown is inherited.
  static void SetUpTestSuite() {
    DecodingFixtures::SetUpTestSuite();
    ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-c:a"),
                        QStringLiteral("libmp3lame"), Path(u"good.mp3")}));
  }
};

// An empty array also counts as success, since 0 bytes written equals its size, and leaves an
// empty file behind.
bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The same seed gives the same bytes in each run, so a failure can be repeated.
QByteArray RandomBytes(qsizetype n, quint32 seed) {
  QByteArray b(n, Qt::Uninitialized);
  QRandomGenerator gen(seed);
  for (char& c : b) c = char(gen.generate() & 0xFF);
  return b;
}

// Gives an empty array both for an empty file and for one that cannot be opened.
QByteArray FileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_P(BadInputTest, FailsOrEndsCleanly) {
  const BadInputCase& c = GetParam();
  const QString path = Path(QString::fromLatin1(c.label));
  ASSERT_TRUE(c.make(path, Path(u"good.mp3")));
  auto opened = DecodingStream::Open(path);
  if (!opened.Ok()) {
    EXPECT_FALSE(opened.Reason().isEmpty());
    return;
  }
  // Reached only if the open succeeded. Cases with mayOpen set may still be refused, which ended
  // the test above with a check that a reason was given.
  ASSERT_TRUE(c.mayOpen) << "opened: " << c.label;
  const std::vector<std::int16_t> pcm = PullAll(*opened.Value());
  EXPECT_FALSE(opened.Value()->Active());
  // Two seconds of stereo are 176400 samples; 4096 more allow for codec padding. Damage may
  // shorten the sound but not lengthen it.
  EXPECT_LE(pcm.size(), std::size_t(44100 * 2 * 2 + 4096));
}

// The FIFO has no writer, so an ordinary blocking open for reading would hang there instead of
// failing. The two playlist cases name good.mp3, which does exist beside them: they must be
// refused for being lists, not for a missing target.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BadInputTest,
    ::testing::Values(
        BadInputCase{"random", false, [](const QString& p, const QString&) { return WriteBytes(p, RandomBytes(65536, 7)); }},
        BadInputCase{"random_mp3_name.mp3", false,
                     [](const QString& p, const QString&) { return WriteBytes(p, RandomBytes(65536, 11)); }},
        BadInputCase{"empty", false, [](const QString& p, const QString&) { return WriteBytes(p, {}); }},
        BadInputCase{"id3_header_only.mp3", false,
                     [](const QString& p, const QString&) {
                       // The length is given explicitly because the bytes contain zeros. The four
                       // size bytes of 0x7f announce the largest possible tag, 268435455 bytes,
                       // while the file ends right after the header.
                       return WriteBytes(p, QByteArray("ID3\x04\x00\x00\x7f\x7f\x7f\x7f", 10));
                     }},
        BadInputCase{"truncated.mp3", true,
                     [](const QString& p, const QString& good) { return WriteBytes(p, FileBytes(good).left(5000)); }},
        BadInputCase{"garbage_middle.mp3", true,
                     [](const QString& p, const QString& good) {
                       QByteArray b = FileBytes(good);
                       // The junk is as long as the stretch it replaces, so the file keeps its
                       // size. Of 30000 bytes, those from 10000 to 19999 would be overwritten.
                       const QByteArray junk = RandomBytes(b.size() / 3, 3);
                       b.replace(b.size() / 3, junk.size(), junk);
                       return WriteBytes(p, b);
                     }},
        BadInputCase{"absurd_rate.wav", false,
                     [](const QString& p, const QString&) {
                       QByteArray b = FileBytes(QFileInfo(p).dir().filePath(QStringLiteral("tone.wav")));
                       const char rate[4] = {char(0x00), char(0x00), char(0x00), char(0x70)};  // 1.8 GHz
                       // Offset 24 is the sample rate field: 12 bytes of RIFF head, 8 of chunk
                       // head, 2 of format and 2 of channel count come before it. The length 4 is
                       // needed since the array starts with zero bytes.
                       b.replace(24, 4, QByteArray(rate, 4));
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
        // The cast is required because std::isalnum is undefined for negative values, which a
        // plain char can have.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

// Damaged copies of real files: whatever the damage, the stream opens or not, and then ends.
class CorruptedFileTest : public DecodingFixtures, public ::testing::WithParamInterface<const char*> {};

TEST_P(CorruptedFileTest, EndsCleanly) {
  const QString format = QString::fromLatin1(GetParam());
  // The extension alone makes ffmpeg choose container and codec, so one parameter is enough to
  // define a case.
  const QString good = Path(QStringLiteral("good_corrupt.") + format);
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-t"), QStringLiteral("1"), good}));
  const QByteArray original = FileBytes(good);
  for (quint32 seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    QByteArray bytes = original;
    QRandomGenerator gen(seed);
    // Early seeds hit the header, later ones anywhere.
    const qsizetype span = seed <= 4 ? std::min<qsizetype>(bytes.size(), 512) : bytes.size();
    // Overwrites about one byte in 200: a file of 40000 bytes takes 201 hits. For seeds 1 to 4
    // they all fall into the first 512 bytes, which damages the header heavily.
    for (int i = 0; i < 1 + int(bytes.size() / 200); ++i) {
      // Since C++17 the right side of an assignment is evaluated first, so the new byte is drawn
      // before its position. The order is fixed, and a seed names one exact damage.
      bytes[qsizetype(gen.bounded(quint32(span)))] = char(gen.generate() & 0xFF);
    }
    const QString path = Path(QStringLiteral("corrupt_%1.%2").arg(seed).arg(format));
    ASSERT_TRUE(WriteBytes(path, bytes));
    auto opened = DecodingStream::Open(path);
    if (!opened.Ok()) continue;
    const std::vector<std::int16_t> pcm = PullAll(*opened.Value());
    EXPECT_FALSE(opened.Value()->Active());
    // Not more than the sound of a few seconds, whatever the damaged header claims.
    EXPECT_LT(pcm.size(), std::size_t(opened.Value()->SampleRate()) * std::size_t(opened.Value()->Channels()) * 10);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CorruptedFileTest, ::testing::Values("mp3", "ogg", "m4a", "wma", "wav", "flac"),
                         [](const auto& caseInfo) { return std::string(caseInfo.param); });

TEST_F(DecodingFixtures, FormatChangingMidwayKeepsTheOpenedFormat) {
  // Two MP3 files glued together: stereo 44.1 kHz, then mono 22.05 kHz.
  const QString first = Path(u"part1.mp3");
  const QString second = Path(u"part2.mp3");
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-t"), QStringLiteral("1"),
                      QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-write_xing"),
                      QStringLiteral("0"), first}));
  ASSERT_TRUE(Ffmpeg({QStringLiteral("-i"), Path(u"tone.wav"), QStringLiteral("-t"), QStringLiteral("1"),
                      QStringLiteral("-ac"), QStringLiteral("1"), QStringLiteral("-ar"), QStringLiteral("22050"),
                      QStringLiteral("-c:a"), QStringLiteral("libmp3lame"), QStringLiteral("-write_xing"),
                      QStringLiteral("0"), second}));
  const QString glued = Path(u"glued.mp3");
  // Neither part carries an info frame, so no header states a length that covers only the first
  // part.
  ASSERT_TRUE(WriteBytes(glued, FileBytes(first) + FileBytes(second)));
  auto opened = DecodingStream::Open(glued);
  ASSERT_TRUE(opened.Ok());
  const int rate = opened.Value()->SampleRate();
  const auto channels = std::size_t(opened.Value()->Channels());
  const std::vector<std::int16_t> pcm = PullAll(*opened.Value());
  EXPECT_FALSE(opened.Value()->Active());
  // If the mono part were passed on unconverted in a 44.1 kHz stereo stream, its 22050 samples
  // would last 0.25 s and the total would be 1.25 s; if it were dropped, 1 s. Both lie outside the
  // tolerance below.
  EXPECT_EQ(pcm.size() % channels, 0u);
  // Both parts come out in the format the stream reports, neither cut nor at the wrong speed.
  EXPECT_NEAR(double(pcm.size()) / double(channels) / rate, 2.0, 0.15);
}

TEST_F(DecodingFixtures, UnreadableFileFails) {
  const QString path = Path(u"locked.wav");
  ASSERT_TRUE(QFile::copy(Path(u"tone.wav"), path));
  ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0), 0);
  // Permission bits do not hold back root, so the direct check means something only for an
  // ordinary user.
  if (geteuid() != 0) {
    EXPECT_FALSE(DecodingStream::Open(path).Ok());
    return;
  }
  // Root reads every file: try as an ordinary user in a child process.
  ASSERT_EQ(chmod(QFile::encodeName(s_dir->path()).constData(), 0711), 0);
  // The folder was just opened to mode 0711 so that another user can pass through it to the file;
  // QTemporaryDir creates it for its owner alone. Dropping privileges cannot be undone, hence the
  // child process.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group has to change first: once the user ID is given up, the process may no longer
    // change its group.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // _exit ends the child at once. A normal return would let it carry on with the remaining
    // tests, and exit would flush output buffers copied from the parent a second time.
    _exit(DecodingStream::Open(path).Ok() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Makes sure the child ended by itself before its exit status is read; a child killed by a
  // signal has none.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the locked file opened; 2: could not drop privileges";
}

}  // namespace
}  // namespace vt::audio
