// The real velotool in batch mode carries every tag of its sources into every output format:
// sources of four formats tagged with every field, two pictures (a PNG and a JPEG made here)
// and five chapters by mutagen (MP4 chapters by ffmpeg), converted to each format, read back
// with mutagen and ffprobe (tests/conversion/tag_fixture.py). And the chapters follow the speed:
// each chapter mark of a stretched output lies on the tone that began its chapter.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "conversion/conversion_run.h"
#include "conversion_fixtures.h"
#include "core/message_table.h"
#include "support/scripted_front_end.h"
#include "support/run_program.h"
#include "support/test_label.h"

namespace vt::conversion {
namespace {

const QString kFixture = QStringLiteral(VT_SOURCE_DIR "/tests/conversion/tag_fixture.py");
// Debian's Python, where python3-mutagen lives (a python3 earlier on PATH may lack it).
const QString kPython = QStringLiteral("/usr/bin/python3");

QJsonObject Dump(const QString& path) {
  QProcess p;
  p.start(kPython, {kFixture, QStringLiteral("dump"), path});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "dump of " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool WriteTags(const QString& path, const QString& spec) {
  QProcess p;
  p.start(kPython, {kFixture, QStringLiteral("write"), path, spec});
  const bool ok = p.waitForFinished(60000) && p.exitCode() == 0;
  if (!ok) ADD_FAILURE() << "tagging " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
  return ok;
}

class VelotoolTagsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_out = m_dir.filePath("out");
  }

  test::ProgramResult Run(const QStringList& args) {
    QFile f(m_dir.filePath("Velotool.ini"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[Preferences]\r\nOpenDestFolder=0\r\nOverwritingOption=3\r\nDestFolders=" + m_out + "\r\n").toUtf8());
    f.close();
    // lame and oggenc but no faac on the path: the built-in encoder writes M4A, with its chapters.
    const QString bin = m_dir.filePath("bin");
    QDir().mkpath(bin);
    for (const QString& tool : QStringList{"lame", "oggenc"})
      if (!QFile::exists(bin + "/" + tool)) QFile::link(QStandardPaths::findExecutable(tool), bin + "/" + tool);
    return test::RunProgram("velotool", QStringList{"-run"} + args, m_dir.path(),
                            {"HOME=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.filePath("config"), "LC_ALL=C.UTF-8",
                             "PATH=" + bin});
  }

  QString Image(const char* name, const char* color) {
    const QString path = m_dir.filePath(name);
    EXPECT_TRUE(audio::testing::Ffmpeg({"-f", "lavfi", "-i", QString("color=c=%1:s=8x6").arg(color), "-frames:v", "1", path}));
    return path;
  }

  // A spec for tag_fixture.py: every field, a PNG front cover and a JPEG back cover, and
  // chapters with the given starts (each ending where the next begins, the last at endMs).
  QString Spec(const std::vector<int>& startsMs, int endMs) {
    const auto hex = [](const QString& path) { return QString::fromLatin1(testing::ReadAll(path).toHex()); };
    QJsonArray chapters;
    for (std::size_t i = 0; i < startsMs.size(); ++i)
      chapters.append(QJsonObject{{"title", QString("Chapter %1 \"").arg(i + 1)},
                                  {"start", startsMs[i]},
                                  {"end", i + 1 < startsMs.size() ? startsMs[i + 1] : endMs}});
    const QJsonObject spec{
        {"title", "Jóga \"live\""}, {"artist", "Björk"}, {"album", "Homogenic"},
        {"comment", "a \"quoted\" note\nsecond line"}, {"date", "1997-09-22"}, {"track", "3"},
        {"tracktotal", "10"}, {"disc", "1"}, {"disctotal", "2"}, {"albumartist", "Various Artists"},
        {"genre", "Electronic"}, {"composer", "B. Guðmundsdóttir"}, {"lyrics", "la la\nla"},
        {"pictures", QJsonArray{QJsonObject{{"data", hex(Image("cover.png", "red"))}, {"mime", "image/png"},
                                            {"type", 3}, {"description", "front"}},
                                QJsonObject{{"data", hex(Image("back.jpg", "blue"))}, {"mime", "image/jpeg"},
                                            {"type", 4}, {"description", "back"}}}},
        {"chapters", chapters}};
    const QString path = m_dir.filePath("spec.json");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(spec).toJson());
    m_spec = spec;
    return path;
  }

  // The source name's extension picks its encoder; MP4 gets its chapters from ffmpeg.
  QString TaggedSource(const QString& name, const QString& wav, const QString& spec) {
    const QString path = m_dir.filePath("src/" + name);
    QDir().mkpath(QFileInfo(path).path());
    QStringList args{"-i", wav};
    if (name.endsWith(".m4a")) {
      QString meta = ";FFMETADATA1\n";
      for (const auto c : m_spec["chapters"].toArray()) {
        const QJsonObject o = c.toObject();
        meta += QString("[CHAPTER]\nTIMEBASE=1/1000\nSTART=%1\nEND=%2\ntitle=%3\n")
                    .arg(o["start"].toInt())
                    .arg(o["end"].toInt())
                    .arg(o["title"].toString());
      }
      QFile f(m_dir.filePath("chapters.ffmeta"));
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(meta.toUtf8());
      f.close();
      args += {"-i", f.fileName(), "-map", "0", "-map_chapters", "1", "-c:a", "aac"};
    } else if (name.endsWith(".mp3")) {
      args += {"-c:a", "libmp3lame"};
    } else if (name.endsWith(".opus")) {
      args += {"-c:a", "libopus"};
    } else if (name.endsWith(".ogg")) {
      args += {"-c:a", "libvorbis"};
    }
    // Nothing of the WAV's metadata; the chapters' own titles stay.
    EXPECT_TRUE(audio::testing::Ffmpeg(args + QStringList{"-map_metadata:g", "-1", path}));
    EXPECT_TRUE(WriteTags(path, spec));
    return path;
  }

  QTemporaryDir m_dir;
  QString m_out;
  QJsonObject m_spec;
};

// What a container holds of the fields.
enum class Holds { Everything, Mp4, WavText };

struct TagsCase {
  const char* label;
  const char* format;
  const char* extension;
  Holds holds;
  bool chapters;
};
void PrintTo(const TagsCase& c, std::ostream* os) { *os << c.label; }

class VelotoolTagsTest : public VelotoolTagsFixture, public ::testing::WithParamInterface<TagsCase> {};

TEST_P(VelotoolTagsTest, EveryFieldPictureAndChapterOfEverySourceArrives) {
  const TagsCase& c = GetParam();
  const QString wav = m_dir.filePath("tone.wav");
  ASSERT_TRUE(testing::MakeSineWav(wav, 5.0, 2));
  const QString spec = Spec({0, 1000, 2000, 3000, 4000}, 5000);
  const QStringList sources = {TaggedSource("a.mp3", wav, spec), TaggedSource("b.flac", wav, spec),
                               TaggedSource("c.ogg", wav, spec), TaggedSource("d.m4a", wav, spec),
                               TaggedSource("e.opus", wav, spec)};
  const auto r = Run(QStringList{QString("-output_format=") + c.format} + sources);
  ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  EXPECT_FALSE(r.StdErr.contains("Warning")) << r.StdErr.toStdString();

  for (const QString& source : sources) {
    const QString name = QFileInfo(source).completeBaseName();
    SCOPED_TRACE(name.toStdString() + " from " + QFileInfo(source).suffix().toStdString());
    const QString output = m_out + "/" + name + "." + c.extension;
    ASSERT_TRUE(QFile::exists(output));
    const QJsonObject got = Dump(output);
    const bool fromMp4 = source.endsWith(".m4a");
    const QStringList wavFields = {"title", "artist", "album", "comment", "date", "genre", "track"};
    for (const QString& key : QStringList{"title", "artist", "album", "comment", "date", "track", "tracktotal", "disc",
                                          "disctotal", "albumartist", "genre", "composer", "lyrics"}) {
      const bool held = c.holds != Holds::WavText || wavFields.contains(key);
      EXPECT_EQ(got[key].toString(), held ? m_spec[key].toString() : QString()) << key.toStdString();
    }

    // The pictures' bytes are the source's; MP4 keeps neither their kind nor a description.
    QJsonArray wantPictures;
    if (c.holds != Holds::WavText) {
      for (const auto p : m_spec["pictures"].toArray()) {
        QJsonObject o = p.toObject();
        if (c.holds == Holds::Mp4) {
          o.remove("type");
          o.remove("description");
        } else if (fromMp4) {
          o["type"] = 3;
          // ID3v2 wants a description of its own for each picture.
          o["description"] = QString(c.format == QString("MP3") ? wantPictures.size() : 0, u' ');
        }
        wantPictures.append(o);
      }
    }
    EXPECT_EQ(got["pictures"].toArray(), wantPictures);

    const QJsonArray want = c.chapters ? m_spec["chapters"].toArray() : QJsonArray{};
    const QJsonArray chapters = got["chapters"].toArray();
    ASSERT_EQ(chapters.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i) {
      const QJsonObject w = want[i].toObject();
      const QJsonObject g = chapters[i].toObject();
      EXPECT_EQ(g["title"].toString(), w["title"].toString()) << i;
      EXPECT_EQ(g["start"].toInt(), w["start"].toInt()) << i;
      // The last ends with the audio, which a codec's padding may make a frame longer (and
      // Vorbis comments store no ends: a reader ends each at the next start).
      if (i + 1 < want.size())
        EXPECT_EQ(g["end"].toInt(), w["end"].toInt()) << i;
      else
        EXPECT_NEAR(g["end"].toInt(), w["end"].toInt(), 30) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VelotoolTagsTest,
    ::testing::Values(TagsCase{"Mp3", "MP3", "mp3", Holds::Everything, true},
                      TagsCase{"Ogg", "OGG", "ogg", Holds::Everything, true},
                      TagsCase{"Opus", "OPUS", "opus", Holds::Everything, true},
                      TagsCase{"Flac", "FLAC", "flac", Holds::Everything, true},
                      TagsCase{"M4a", "M4A", "m4a", Holds::Mp4, true},
                      TagsCase{"M4b", "M4B", "m4b", Holds::Mp4, true},
                      TagsCase{"Wav", "WAV", "wav", Holds::WavText, false}),
    test::LabelOf());

// The list's five fields are the editor's and Autonumerate's, whatever the source says; the
// rest comes from the source. A whole run of the conversion core, the tags edited in the item.
struct EditedCase {
  const char* label;
  core::OutputFormatKind format;
  const char* extension;
};
void PrintTo(const EditedCase& c, std::ostream* os) { *os << c.label; }
class EditedTagsTest : public VelotoolTagsFixture, public ::testing::WithParamInterface<EditedCase> {};

TEST_P(EditedTagsTest, TheEditorsFieldsWinAndTheSourcesOthersStay) {
  const QString wav = m_dir.filePath("tone.wav");
  ASSERT_TRUE(testing::MakeSineWav(wav, 1.0, 2));
  const QString source = TaggedSource("a.flac", wav, Spec({0, 500}, 1000));
  core::AudioFileItem item;
  item.FilePath = source;
  item.FileDir = QFileInfo(source).path() + "/";
  item.FileName = QFileInfo(source).fileName();
  item.SampleRate = 44100;
  item.Channels = 2;
  item.Duration = 1;
  item.Tags = {9, "Edited \"title\"", "Someone", "", 2010, ""};  // album and comment emptied
  RunSettings settings;
  settings.Options.DestFolders = {m_out};
  settings.Options.OpenDestFolder = false;
  settings.Options.OutputFormat = GetParam().format;
  settings.CommandLineRun = true;
  settings.Autonumerate = true;
  settings.SearchPath = qEnvironmentVariable("PATH");
  RunState state;
  test::ScriptedFrontEnd frontEnd;
  const std::vector<core::AudioFileItem> items{item};
  ASSERT_EQ(RunConversion(items, settings, state, frontEnd, frontEnd), RunOutcome::Done);

  const QJsonObject got = Dump(m_out + "/a." + GetParam().extension);
  EXPECT_EQ(got["title"].toString(), "Edited \"title\"");
  EXPECT_EQ(got["artist"].toString(), "Someone");
  EXPECT_EQ(got["album"].toString(), "");
  EXPECT_EQ(got["comment"].toString(), "");
  EXPECT_EQ(got["track"].toString(), "1");       // the list position
  EXPECT_EQ(got["date"].toString(), "2010");     // the source's full date is of another year
  EXPECT_EQ(got["tracktotal"].toString(), "10");  // the source's
  EXPECT_EQ(got["albumartist"].toString(), m_spec["albumartist"].toString());
  EXPECT_EQ(got["pictures"].toArray().size(), 2);
  EXPECT_EQ(got["chapters"].toArray().size(), 2);
}

INSTANTIATE_TEST_SUITE_P(Formats, EditedTagsTest,
                         ::testing::Values(EditedCase{"Mp3", core::OutputFormatKind::MP3, "mp3"},
                                           EditedCase{"Ogg", core::OutputFormatKind::OGG, "ogg"},
                                           EditedCase{"Flac", core::OutputFormatKind::FLAC, "flac"},
                                           EditedCase{"M4b", core::OutputFormatKind::M4B, "m4b"}),
                         test::LabelOf());

// An output its tags cannot be written into (here a "lame" that stores the PCM as it is) is
// kept as converted, with a warning that says so.
TEST_F(VelotoolTagsFixture, AnOutputThatCannotBeTaggedIsKeptWithAWarning) {
  const QString wav = m_dir.filePath("tone.wav");
  ASSERT_TRUE(testing::MakeSineWav(wav, 1.0, 2));
  const QString source = TaggedSource("a.flac", wav, Spec({0, 500}, 1000));
  const QString bin = m_dir.filePath("bin");
  QDir().mkpath(bin);
  QFile lame(bin + "/lame");
  ASSERT_TRUE(lame.open(QIODevice::WriteOnly));
  lame.write("#!/bin/sh\nfor a; do out=$a; done\nexec /bin/cat > \"$out\"\n");
  lame.close();
  lame.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const auto r = Run({"-output_format=MP3", source});
  const QString output = m_out + "/a.mp3";
  EXPECT_TRUE(QFile::exists(output));
  EXPECT_TRUE(r.StdErr.contains(core::Message(core::MessageId::TagsNotWritten).arg(output, "not an MP3 file")))
      << r.StdErr.toStdString();
  EXPECT_TRUE(testing::ReadAll(m_out + "/Playlist.m3u").contains("a.mp3"));
}

// The chapters follow the speed: a source with a short tone at the start of each chapter,
// converted at tempo +25 % and rate -10 %; each chapter of the output starts within 10 ms of
// its tone, found by its level in the decoded output.
struct ChapterSpeedCase {
  const char* label;
  const char* format;
  const char* extension;
};
void PrintTo(const ChapterSpeedCase& c, std::ostream* os) { *os << c.label; }

class VelotoolChapterSpeedTest : public VelotoolTagsFixture, public ::testing::WithParamInterface<ChapterSpeedCase> {};

// The start of each tone: the first sample above 3 % of full scale after at least 200 ms
// below it, in ms.
std::vector<double> ToneStartsMs(const testing::Decoded& d) {
  std::vector<double> starts;
  const std::size_t channels = std::size_t(std::max(d.Channels, 1));
  const std::size_t quietFrames = std::size_t(d.Rate) / 5;
  std::size_t quiet = quietFrames;
  for (std::size_t frame = 0; frame * channels < d.Samples.size(); ++frame) {
    if (std::abs(int(d.Samples[frame * channels])) > 1000) {
      if (quiet >= quietFrames) starts.push_back(double(frame) * 1000.0 / d.Rate);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return starts;
}

TEST_P(VelotoolChapterSpeedTest, EachChapterStartsOnItsTone) {
  const ChapterSpeedCase& c = GetParam();
  const int rate = 44100;
  // The first chapter at the start, as a book's is: MP4's chapter track (as FFmpeg writes and reads it)
  // begins its first chapter at 0 whatever its start.
  const std::vector<int> startsMs = {0, 2300, 4100, 6000, 8200};
  const int lengthMs = 10000;
  std::vector<std::int16_t> samples(std::size_t(lengthMs) * rate / 1000 * 2, 0);
  for (const int start : startsMs) {
    const std::size_t first = std::size_t(start) * rate / 1000;
    for (std::size_t i = 0; i < std::size_t(rate) * 40 / 1000; ++i) {
      const auto v = std::int16_t(std::lround(16000 * std::sin(2 * M_PI * 1000.0 * double(i) / rate)));
      samples[(first + i) * 2] = samples[(first + i) * 2 + 1] = v;
    }
  }
  const QString wav = m_dir.filePath("tones.wav");
  ASSERT_TRUE(audio::testing::WriteTestWav(wav, rate, 2, samples));
  const QString source = TaggedSource("tones.flac", wav, Spec(startsMs, lengthMs));

  // Short sequences: the stretcher copies the source a sequence at a time and skips what lies
  // between (a ninth of each at this speed), so a tone that begins in a skipped stretch sounds
  // from the next sequence on. With the automatic length (about 80 ms here) one tone came
  // 10.1 ms late; the marks themselves are the exact times.
  const auto r =
      Run({QString("-output_format=") + c.format, "-tempo=25", "-frequency=-10", "-sequence_length=40", source});
  ASSERT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  const QString output = m_out + "/tones." + c.extension;
  const QJsonArray chapters = Dump(output)["chapters"].toArray();
  const std::vector<double> tones = ToneStartsMs(testing::Decode(output));
  ASSERT_EQ(chapters.size(), qsizetype(startsMs.size()));
  ASSERT_EQ(tones.size(), startsMs.size());
  for (std::size_t i = 0; i < startsMs.size(); ++i) {
    const int mark = chapters[qsizetype(i)].toObject()["start"].toInt();
    EXPECT_NEAR(mark, tones[i], 10.0) << "chapter " << i + 1;
    std::printf("[ figures  ] %s chapter %zu: mark %d ms, tone %.1f ms, source %d ms\n", c.label, i + 1, mark,
                tones[i], startsMs[i]);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, VelotoolChapterSpeedTest,
                         ::testing::Values(ChapterSpeedCase{"Mp3", "MP3", "mp3"}, ChapterSpeedCase{"Ogg", "OGG", "ogg"},
                                           ChapterSpeedCase{"Opus", "OPUS", "opus"},
                                           ChapterSpeedCase{"Flac", "FLAC", "flac"},
                                           ChapterSpeedCase{"M4a", "M4A", "m4a"},
                                           ChapterSpeedCase{"M4b", "M4B", "m4b"}),
                         test::LabelOf());

}  // namespace
}  // namespace vt::conversion
