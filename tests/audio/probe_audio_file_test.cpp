// Probing real files made by the encoders: facts, tags per format, rounding, hostile files.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cmath>
#include <limits>

#include "audio/probe_audio_file.h"
#include "audio/riff_guard.h"
#include "core/file_list.h"
#include "tests/support/scripted_front_end.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_label.h"

namespace {

using namespace Qt::StringLiterals;
using vt::audio::ProbeAudioFile;
using vt::core::TTags;
namespace fx = vt::audio::testing;

// ---- the formulas ----

struct DurationCase {
  const char* label;
  double seconds;
  // The expected whole seconds.
  std::uint32_t duration;
};

class DurationOfTest : public testing::TestWithParam<DurationCase> {};

TEST_P(DurationOfTest, RoundsHalfToEven) { EXPECT_EQ(vt::audio::DurationOf(GetParam().seconds), GetParam().duration); }

// Both halves land on 60: 59.5 goes up and 60.5 goes down, each to its even neighbour. Negative
// and NaN lengths become 0, and 1e30 stops at the largest value the type holds, since converting a
// double outside an integer's range is undefined in C++.
INSTANTIATE_TEST_SUITE_P(Cases, DurationOfTest, testing::Values(
    DurationCase{"half_up_to_even", 59.5, 60}, DurationCase{"half_down_to_even", 60.5, 60},
    DurationCase{"below_half", 60.2, 60}, DurationCase{"above_half", 60.7, 61},
    DurationCase{"zero", 0, 0}, DurationCase{"negative", -3, 0},
    DurationCase{"nan", std::numeric_limits<double>::quiet_NaN(), 0},
    DurationCase{"huge", 1e30, std::numeric_limits<std::uint32_t>::max()}),
    vt::test::LabelOf());

TEST(BitrateOf, AddsAHalfThenRoundsHalfToEven) {
  // The arguments are bytes and seconds: 8000000 bits over 60.2 s are 132890.37, and with the
  // added half 132890.87, which rounds to 132891. By the same rule an exact odd result moves up:
  // 1001 becomes 1001.5 and then 1002.
  EXPECT_EQ(vt::audio::BitrateOf(1000000, 60.2), 132891u);
  EXPECT_EQ(vt::audio::BitrateOf(1000, 8), 1000u);  // 1000 + 0.5 rounds to the even 1000
  EXPECT_EQ(vt::audio::BitrateOf(1000, 16), 500u);  // 500.5 -> 500
  EXPECT_EQ(vt::audio::BitrateOf(1125, 9), 1000u);
  EXPECT_EQ(vt::audio::BitrateOf(1000000, 0), 0u);   // unknown length: no division by zero
  EXPECT_EQ(vt::audio::BitrateOf(1000000, -1), 0u);
  EXPECT_EQ(vt::audio::BitrateOf(0, 10), 0u);
}

// ---- fixtures ----

QByteArray ReadAll(const QString& path) {
  // A file that cannot be opened reads as an empty array, the same as an empty file.
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening for writing alone empties an existing file first. A short write counts as failure, so a
// test never goes on with half a file.
bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The texts hold letters beyond ASCII, and the comment a line break, so a wrong text encoding or a
// cut at the break shows. They are also short enough for the fixed fields of ID3v1, whose case
// expects them back complete.
const QString kTitle = u"Jóga"_s;
const QString kArtist = u"Björk"_s;
const QString kAlbum = u"Homogenic"_s;
const QString kComment = u"first\nsecond é"_s;

// Holds one second of stereo tone from which the encoder helpers make their files. The directory
// is shared by the whole suite, so tests have to use different file names or they overwrite each
// other's files.
class ProbeFixtureTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new QTemporaryDir;
    s_wav = Path(u"tone.wav"_s);
    ASSERT_TRUE(fx::WriteTestWav(s_wav, 44100, 2, fx::Sine(440, 1.0, 44100, 2)));
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }

  static QString Path(const QString& name) { return s_dir->filePath(name); }

  // Runs the encoder on the shared tone and returns the output path even when the run fails,
  // because an ASSERT cannot be used in a function that returns a value. The failure is recorded
  // here, and the caller's probe then fails too.
  static QString Lame(const QString& name, const QStringList& options) {
    const QString out = Path(name);
    const fx::ToolResult r = fx::RunTool(u"lame"_s, QStringList{u"--quiet"_s} + options + QStringList{s_wav, out});
    EXPECT_EQ(r.ExitCode, 0) << r.Output.toStdString();
    return out;
  }

  static QString Oggenc(const QString& name, const QStringList& options) {
    const QString out = Path(name);
    const fx::ToolResult r = fx::RunTool(u"oggenc"_s, QStringList{u"-Q"_s} + options + QStringList{u"-o"_s, out, s_wav});
    EXPECT_EQ(r.ExitCode, 0) << r.Output.toStdString();
    return out;
  }

  // The options stand between input and output because FFmpeg applies options to the file that
  // follows them; before the input they would describe the tone.
  static QString Ffmpeg(const QString& name, const QStringList& options) {
    const QString out = Path(name);
    EXPECT_TRUE(fx::Ffmpeg(QStringList{u"-i"_s, s_wav} + options + QStringList{out})) << name.toStdString();
    return out;
  }

  // The track is given as "3/12" in both tag lists, so the probe has to take the number before the
  // slash.
  static QStringList LameTags() {
    return {u"--tt"_s, kTitle, u"--ta"_s, kArtist, u"--tl"_s, kAlbum,
            u"--ty"_s, u"2004"_s, u"--tn"_s, u"3/12"_s, u"--tc"_s, kComment};
  }
  static QStringList FfmpegTags() {
    return {u"-metadata"_s, u"title="_s + kTitle,   u"-metadata"_s, u"artist="_s + kArtist,
            u"-metadata"_s, u"album="_s + kAlbum,   u"-metadata"_s, u"date=2004"_s,
            u"-metadata"_s, u"track=3/12"_s,        u"-metadata"_s, u"comment="_s + kComment};
  }

  static inline QTemporaryDir* s_dir = nullptr;
  static inline QString s_wav;
};

TEST_F(ProbeFixtureTest, TagsOfEveryFormat) {
  // The fields are track, title, artist, album, year and comment. The WAV case compares with a
  // default TTags, since nothing wrote tags into the tone.
  const TTags full{3, kTitle, kArtist, kAlbum, 2004, kComment};
  TTags wma = full;
  wma.TrackNo = -1;  // Windows Media keeps "3/12" whole, which is no number
  struct FormatCase {
    const char* label;
    QString path;
    TTags expected;
  };
  const std::vector<FormatCase> cases = {
      {"ogg", Oggenc(u"a.ogg"_s, {u"-t"_s, kTitle, u"-a"_s, kArtist, u"-l"_s, kAlbum, u"-d"_s, u"2004"_s,
                                  u"-N"_s, u"3/12"_s, u"-c"_s, u"COMMENT="_s + kComment}),
       full},
      {"mp3_id3v2_only", Lame(u"v2.mp3"_s, QStringList{u"--id3v2-only"_s} + LameTags()), full},
      {"mp3_id3v1_only", Lame(u"v1.mp3"_s, QStringList{u"--id3v1-only"_s} + LameTags()), full},
      {"mp3_both", Lame(u"both.mp3"_s, QStringList{u"--add-id3v2"_s} + LameTags()), full},
      {"m4a", Ffmpeg(u"a.m4a"_s, QStringList{u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"64k"_s} + FfmpegTags()), full},
      // FFmpeg stores its "date" under that name; the year of Windows Media is WM/Year.
      {"wma", Ffmpeg(u"a.wma"_s, QStringList{u"-c:a"_s, u"wmav2"_s, u"-b:a"_s, u"64k"_s, u"-metadata"_s,
                                             u"WM/Year=2004"_s} + FfmpegTags()), wma},
      {"wav", s_wav, TTags{}},
  };
  for (const FormatCase& c : cases) {
    const auto probed = ProbeAudioFile(c.path);
    // An ASSERT is needed here, as the lines below read through the result.
    ASSERT_TRUE(probed) << c.label;
    EXPECT_EQ(probed->Tags, c.expected) << c.label;
    EXPECT_EQ(probed->SampleRate, 44100u) << c.label;
    EXPECT_EQ(probed->Channels, 2u) << c.label;
    // Lossy encoders can pad the sound, so the stored length need not be exactly one second. Any
    // length strictly between 0.5 and 1.5 s rounds to 1.
    EXPECT_EQ(probed->Duration, 1u) << c.label;
    // The exact bitrate depends on the encoder and on the size of the tags, so only a value above
    // 0 is asked for.
    EXPECT_GT(probed->Bitrate, 0u) << c.label;
  }
}

TEST_F(ProbeFixtureTest, VorbisNumberRules) {
  // The key is in lower case and the number has spaces around it; neither may keep the 7 from
  // being found.
  const auto lowerKeyTrack = ProbeAudioFile(Oggenc(u"t7.ogg"_s, {u"-c"_s, u"tracknumber= 7 "_s, u"-c"_s, u"DATE=2004-05-01"_s}));
  ASSERT_TRUE(lowerKeyTrack);
  EXPECT_EQ(lowerKeyTrack->Tags.TrackNo, 7);
  EXPECT_EQ(lowerKeyTrack->Tags.Year, 2004);  // the year of the full date
  const auto slashTrack = ProbeAudioFile(Oggenc(u"t3.ogg"_s, {u"-c"_s, u"tracknumber=3/12"_s}));
  ASSERT_TRUE(slashTrack);
  EXPECT_EQ(slashTrack->Tags.TrackNo, 3);
}

TEST_F(ProbeFixtureTest, RawAacGetsNoTagsEvenWithAnId3v2Block) {
  const QString adts = Ffmpeg(u"plain.aac"_s, {u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"64k"_s, u"-f"_s, u"adts"_s});
  const QByteArray id3 = ReadAll(Lame(u"tagged.mp3"_s, QStringList{u"--id3v2-only"_s} + LameTags()));
  // An ID3v2 block is a 10-byte header followed by as many bytes as header bytes 6 to 9 say, with
  // seven bits used in each. Bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so that block would be 267
  // bytes long.
  const qsizetype blockLength = 10 + ((id3[6] & 0x7f) << 21 | (id3[7] & 0x7f) << 14 | (id3[8] & 0x7f) << 7 | (id3[9] & 0x7f));
  const QString tagged = Path(u"tagged.aac"_s);
  // Only the tag block of the MP3 is taken and put before the raw AAC stream. The sample rate
  // checked below shows that the stream behind it was still found.
  ASSERT_TRUE(WriteAll(tagged, id3.left(blockLength) + ReadAll(adts)));
  const auto probed = ProbeAudioFile(tagged);
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->Tags, TTags{});
  EXPECT_EQ(probed->SampleRate, 44100u);
}

TEST_F(ProbeFixtureTest, DurationRoundsHalvesToEvenAndBitrateUsesTheFileSize) {
  // At 1000 Hz a frame is one millisecond, so 59500 frames are exactly 59.5 s and the halves are
  // met without rounding error.
  for (const auto& [frames, duration] : {std::pair{59500, 60u}, std::pair{60500, 60u}, std::pair{60700, 61u}}) {
    const QString path = Path(u"len%1.wav"_s.arg(frames));
    ASSERT_TRUE(fx::WriteTestWav(path, 1000, 1, std::vector<std::int16_t>(std::size_t(frames), 0)));
    const auto probed = ProbeAudioFile(path);
    ASSERT_TRUE(probed) << frames;
    EXPECT_EQ(probed->Duration, duration) << frames;
    const double seconds = frames / 1000.0;
    // The file is a 44-byte header and two bytes per frame, and the unrounded length is the
    // divisor. For 59500 frames that is 119044 * 8 / 59.5 = 16005.92, plus a half 16006.42, so
    // 16006; dividing by the rounded 60 s would give about 15873.
    EXPECT_EQ(probed->Bitrate, static_cast<std::uint32_t>(std::nearbyint((44.0 + frames * 2) * 8 / seconds + 0.5)));
    EXPECT_EQ(probed->SampleRate, 1000u);
    EXPECT_EQ(probed->Channels, 1u);
  }
}

TEST_F(ProbeFixtureTest, FilesThatDoNotDecodeFail) {
  ASSERT_TRUE(WriteAll(Path(u"notes.txt"_s), "just some words\n"));
  ASSERT_TRUE(WriteAll(Path(u"empty.mp3"_s), QByteArray()));
  EXPECT_FALSE(ProbeAudioFile(Path(u"notes.txt"_s)));
  EXPECT_FALSE(ProbeAudioFile(Path(u"empty.mp3"_s)));
  EXPECT_FALSE(ProbeAudioFile(Path(u"missing.mp3"_s)));
  // A directory exists and has a path like any file, but must be refused as well.
  EXPECT_FALSE(ProbeAudioFile(s_dir->path()));
  // A pipe with an audio name would block a reader that waits for its writer.
  const QString fifo = Path(u"pipe.mp3"_s);
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_FALSE(ProbeAudioFile(fifo));
}

// The list probes on several threads at once: every file of every format comes out as a
// probe of its own on one thread gives it, in the order of the paths.
TEST_F(ProbeFixtureTest, ProbesOnThePoolMatchProbesOneAfterTheOther) {
  const QStringList originals{
      s_wav,
      Lame(u"pool.mp3"_s, QStringList{u"--add-id3v2"_s} + LameTags()),
      Oggenc(u"pool.ogg"_s, {u"-t"_s, kTitle, u"-a"_s, kArtist, u"-N"_s, u"7"_s}),
      Ffmpeg(u"pool.m4a"_s, QStringList{u"-c:a"_s, u"aac"_s} + FfmpegTags()),
      Ffmpeg(u"pool.wma"_s, QStringList{u"-c:a"_s, u"wmav2"_s} + FfmpegTags())};
  QStringList paths;
  for (int i = 0; i < 60; ++i) {
    // Five originals are repeated twelve times in turn, so neighbouring paths have different
    // formats and a result put in the wrong row would show.
    const QString& from = originals[i % originals.size()];
    // The number in front keeps the copies' names apart, which QFile::copy needs because it does
    // not overwrite. Only the last part of the original path is kept.
    const QString to = Path(u"pool/%1 "_s.arg(i) + from.section(u'/', -1));
    ASSERT_TRUE(QDir().mkpath(Path(u"pool"_s)));
    ASSERT_TRUE(QFile::copy(from, to));
    paths.append(to);
  }
  vt::test::ScriptedFrontEnd frontEnd;
  vt::core::FileList list(ProbeAudioFile, frontEnd);
  const auto result = list.AddItemsToFileList(paths);
  EXPECT_EQ(result.AddedCount, paths.size());
  EXPECT_TRUE(frontEnd.Messages.empty());
  ASSERT_EQ(list.Count(), paths.size());
  for (int row = 0; row < list.Count(); ++row) {
    const vt::core::AudioFileItem& item = list.Item(row);
    SCOPED_TRACE(item.FilePath.toStdString());
    // This stops at the first row that is out of order, as comparing the facts of two different
    // files would say nothing.
    ASSERT_EQ(item.FilePath, paths[row]);
    const auto alone = ProbeAudioFile(item.FilePath);
    ASSERT_TRUE(alone);
    EXPECT_EQ(item.Duration, alone->Duration);
    EXPECT_EQ(item.Bitrate, alone->Bitrate);
    EXPECT_EQ(item.SampleRate, alone->SampleRate);
    EXPECT_EQ(item.Channels, alone->Channels);
    EXPECT_EQ(item.Tags, alone->Tags);
  }
  // Row 1 is a copy of the second original, the tagged MP3. Without this check the rows would also
  // match if both ways of probing returned empty tags.
  EXPECT_EQ(list.Item(1).Tags.Title, kTitle);
}

// A header that promises no samples is still a WAV file: it is listed, with no length.
TEST_F(ProbeFixtureTest, WavWithAValidHeaderAndNoSamplesIsAccepted) {
  ASSERT_TRUE(fx::WriteTestWav(Path(u"silent.wav"_s), 44100, 2, {}));
  const auto probed = ProbeAudioFile(Path(u"silent.wav"_s));
  ASSERT_TRUE(probed);
  EXPECT_EQ(probed->Duration, 0u);
  // With no length there is nothing to divide by, so the bitrate is 0 as well, though the file has
  // a size.
  EXPECT_EQ(probed->Bitrate, 0u);
  EXPECT_EQ(probed->SampleRate, 44100u);
  EXPECT_EQ(probed->Channels, 2u);
  EXPECT_EQ(probed->Tags, vt::core::TTags{});
  // Cut inside its header it is not one.
  QByteArray header = ReadAll(Path(u"silent.wav"_s));
  // The whole header is 44 bytes, and byte 30 lies within the format chunk, so the description of
  // the sound itself is incomplete.
  ASSERT_TRUE(WriteAll(Path(u"cut.wav"_s), header.left(30)));
  EXPECT_FALSE(ProbeAudioFile(Path(u"cut.wav"_s)));
}

// FFmpeg's WAV reader allocates a LIST chunk's tags at the sizes they claim: a LIST chunk that
// claims more than the file holds is refused before it gets there (this one cost 2 GB).
TEST_F(ProbeFixtureTest, WavWhoseListChunkRunsPastTheEndIsRefused) {
  const QByteArray hostile = QByteArray::fromBase64(
      "UklGRsYMAABXQVZFZm10IBAAAAABAAIAQB8AAAB9AEEoABAATElTVBoAAPxJTkZPSVMic3RhcnRPZlBhcmFncmFwaCJGVA4AAABMZi52YTk1"
      "MjYuMTAwAGRhdGGADAAAAAAAANUD1QOhBzYHvQm9CRwLHPfB9yv8");
  ASSERT_TRUE(WriteAll(Path(u"list_past_end.wav"_s), hostile));
  // Linux gives ru_maxrss in KiB. It is the highest use so far and never falls, so the difference
  // between two readings is what the probe added to the peak.
  const auto peakKiB = [] {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
  };
  const long peakBefore = peakKiB();
  EXPECT_FALSE(ProbeAudioFile(Path(u"list_past_end.wav"_s)));
  // The limit is 256 MiB, written in KiB to match the readings.
  EXPECT_LT(peakKiB() - peakBefore, 256 * 1024) << "KiB more at the peak";
  // Asking the chunk check directly shows that it objects to this file too, so the refusal does
  // not rest on the decoder alone.
  EXPECT_FALSE(vt::audio::RiffListsFitTheFile(Path(u"list_past_end.wav"_s)));
  // A LIST chunk that fits keeps the file, before and after its data, and a cut data chunk too.
  const QByteArray tone = ReadAll(s_wav);
  // The length 22 is given because the text contains zero bytes. The chunk claims 0x0e = 14 bytes:
  // 4 for INFO, 4 for INAM, 4 for its size and 2 for the value. With the 8 bytes of its own header
  // that makes 22.
  const QByteArray list = QByteArray("LIST\x0e\0\0\0INFOINAM\x02\0\0\0a\0", 22);
  // The first 36 bytes are the RIFF header and the format chunk, so the list lands just before the
  // data chunk. The size in the RIFF header keeps its old value here and in the file with the list
  // at the end, and both are still accepted.
  QByteArray before = tone.left(36) + list + tone.mid(36);
  ASSERT_TRUE(WriteAll(Path(u"list_before.wav"_s), before));
  EXPECT_TRUE(ProbeAudioFile(Path(u"list_before.wav"_s)));
  ASSERT_TRUE(WriteAll(Path(u"list_after.wav"_s), tone + list));
  EXPECT_TRUE(ProbeAudioFile(Path(u"list_after.wav"_s)));
  // Here the data chunk claims about twice what is left. Unlike a LIST chunk, that is no reason to
  // refuse the file.
  ASSERT_TRUE(WriteAll(Path(u"cut_data.wav"_s), tone.left(tone.size() / 2)));
  EXPECT_TRUE(ProbeAudioFile(Path(u"cut_data.wav"_s)));
}

// Hostile files must come back, with or without facts, and never bring down the probe.
TEST_F(ProbeFixtureTest, HostileFilesAreSurvived) {
  // The title is stored only in the ID3v1 tag, the last 128 bytes of the file. The files built
  // from this one show whether that tag is still found.
  const QByteArray mp3 = ReadAll(Lame(u"clean.mp3"_s, {u"--id3v1-only"_s, u"--tt"_s, u"v1"_s}));
  auto header = [](std::uint32_t size) {
    QByteArray h("ID3\x03\0\0", 6);
    // The size is written as four groups of seven bits, highest first: 100 gives 0, 0, 0, 100. The
    // largest possible size, 0x0FFFFFFF, gives four bytes of 0x7F.
    for (int shift = 21; shift >= 0; shift -= 7) h.append(static_cast<char>((size >> shift) & 0x7F));
    return h;
  };
  QByteArray random(64 * 1024, '\0');
  // The fixed seed gives the same bytes in every run, so a failure can be repeated.
  QRandomGenerator generator(99);
  for (char& c : random) c = static_cast<char>(generator.bounded(256));

  // The title frame is complete: ten bytes of header, then five bytes as it says. Only the block
  // around it claims 268435455 bytes, far more than the file has.
  const QByteArray pastTheEnd = header(0x0FFFFFFF) + QByteArray("TIT2\0\0\0\x05\0\0\0abcd", 15) + mp3;
  ASSERT_TRUE(WriteAll(Path(u"past_end.mp3"_s), pastTheEnd));
  ASSERT_TRUE(WriteAll(Path(u"zero_block.mp3"_s), header(0) + mp3));
  // Overwriting the last 128 bytes removes the ID3v1 tag and its marker but keeps the file's
  // length.
  ASSERT_TRUE(WriteAll(Path(u"no_tag_marker.mp3"_s), mp3.left(mp3.size() - 128) + QByteArray(128, 'x')));
  ASSERT_TRUE(WriteAll(Path(u"random.mp3"_s), random));
  ASSERT_TRUE(WriteAll(Path(u"random_after_id3.mp3"_s), header(100) + random));
  // An Ogg page carries at most 65025 bytes, so a comment of 120000 characters has to be put
  // together from more than one page.
  const QString hugeComment = Oggenc(u"huge.ogg"_s, {u"-c"_s, u"COMMENT="_s + QString(120000, u'z'), u"-t"_s, u"t"_s});

  const auto zero = ProbeAudioFile(Path(u"zero_block.mp3"_s));
  ASSERT_TRUE(zero);
  // An empty ID3v2 block must not hide the ID3v1 tag at the end of the file.
  EXPECT_EQ(zero->Tags.Title, u"v1"_s);
  const auto noMarker = ProbeAudioFile(Path(u"no_tag_marker.mp3"_s));
  ASSERT_TRUE(noMarker);
  EXPECT_TRUE(noMarker->Tags.Title.isEmpty());
  const auto huge = ProbeAudioFile(hugeComment);
  ASSERT_TRUE(huge);
  EXPECT_EQ(huge->Tags.Comment.size(), 120000);
  EXPECT_EQ(huge->Tags.Title, u"t"_s);
  // Whether these three files yield facts is left open. The probe has to return, and any channel
  // count it gives must not exceed 8.
  for (const QString& name : {u"past_end.mp3"_s, u"random.mp3"_s, u"random_after_id3.mp3"_s}) {
    const auto probed = ProbeAudioFile(Path(name));
    if (probed) {
      EXPECT_LE(probed->Channels, 8u) << name.toStdString();
    }
  }
}

}  // namespace
