// The real velotool in batch mode ("-run"), headless, on files the tests make: every output
// format with the speed switches, tags, the folder tree, the overwrite modes, the early checks.
#include <gtest/gtest.h>

#include "support/test_label.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "conversion_fixtures.h"
#include "core/message_table.h"
#include "support/run_program.h"

namespace vt::conversion {
namespace {

using testing::Decode;
using testing::ReadAll;

class VelotoolBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_out = m_dir.filePath("out");
  }

  // Velotool.ini in the current folder of the run: the destination and the given keys.
  void WritePreferences(const QStringList& keys, bool withDestination = true) {
    QFile f(m_dir.filePath("Velotool.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QStringList lines{"[Preferences]", "OpenDestFolder=0"};
    if (withDestination) lines << "DestFolders=" + m_out;
    lines += keys;
    f.write((lines.join("\r\n") + "\r\n").toUtf8());
  }

  test::ProgramResult Run(const QStringList& args, const QString& path = QString()) {
    const QString searchPath = path.isEmpty() ? QString(VT_FAAC_STANDIN_DIR) + ":" + qEnvironmentVariable("PATH") : path;
    return test::RunProgram("velotool", QStringList{"-run"} + args, m_dir.path(),
                            {"HOME=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.filePath("config"),
                             "LC_ALL=C.UTF-8", "PATH=" + searchPath});
  }

  QString Source(const QString& name, int channels, double seconds = 3.0, double amplitude = 0.5,
                 const QStringList& encoderTags = {}) {
    const QString wav = m_dir.filePath("gen/" + QFileInfo(name).completeBaseName() + ".wav");
    EXPECT_TRUE(testing::MakeSineWav(wav, seconds, channels, 440, amplitude));
    const QString path = m_dir.filePath("src/" + name);
    QDir().mkpath(QFileInfo(path).path());
    if (name.endsWith(".wav"))
      EXPECT_TRUE(QFile::copy(wav, path));
    else
      EXPECT_TRUE(testing::EncodeFixture(wav, path, encoderTags));
    return path;
  }

  QByteArray Playlist() const { return ReadAll(m_out + "/Playlist.m3u"); }

  // A "lame" that stores its input as its output, but on an item named "bad" exits 1 after
  // writing all of it, as an encoder that fails at the end (a full disk) does. Returns $PATH.
  QString FailingLame() {
    const QString bin = m_dir.filePath("bin");
    QDir().mkpath(bin);
    QFile lame(bin + "/lame");
    EXPECT_TRUE(lame.open(QIODevice::WriteOnly));
    lame.write("#!/bin/sh\nfor a; do out=$a; done\n"
               "case \"$out\" in bad*|.bad*) cat > \"$out\"; echo 'Error: no space' >&2; exit 1;; esac\n"
               "exec cat > \"$out\"\n");
    lame.close();
    lame.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return bin + ":" + qEnvironmentVariable("PATH");
  }

  void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // The destination's entries, hidden ones too.
  QStringList OutEntries() const {
    return QDir(m_out).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Name);
  }

  QTemporaryDir m_dir;
  QString m_out;
};

struct FormatCase {
  const char* label;
  const char* source;  // file name; its extension selects the fixture's encoder
  int channels;
  QStringList switches;
  QStringList keys;  // further preference keys
  const char* output;
  double tempo, pitch, rate;
  int outputChannels;
  bool normalised;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.label; }

class VelotoolFormatTest : public VelotoolBatchTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(VelotoolFormatTest, ConvertsWithTheSpeedSwitches) {
  const FormatCase& c = GetParam();
  const QString source = Source(c.source, c.channels, 3.0, c.normalised ? 0.25 : 0.5);
  WritePreferences(c.keys);
  const auto r = Run(c.switches + QStringList{source});
  EXPECT_FALSE(r.Crashed);
  EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  EXPECT_FALSE(r.StdErr.contains("Warning")) << r.StdErr.toStdString();
  EXPECT_TRUE(r.StdErr.contains("file 100%  overall 100%")) << r.StdErr.toStdString();

  const QString output = m_out + "/" + c.output;
  ASSERT_TRUE(QFile::exists(output));
  const auto in = Decode(source);
  const auto out = Decode(output);
  const double expectedSeconds = in.Seconds() / (1 + c.tempo / 100) / (1 + c.rate / 100);
  const double expectedHz = 440 * std::pow(2.0, c.pitch / 12) * (1 + c.rate / 100);
  EXPECT_NEAR(out.Seconds(), expectedSeconds, expectedSeconds * 0.005);
  EXPECT_NEAR(out.Frequency(), expectedHz, expectedHz * 0.01);
  EXPECT_EQ(out.Channels, c.outputChannels);
  if (c.normalised) {
    EXPECT_GE(testing::SoxPeak(output), 0.99);
  }
  EXPECT_EQ(Playlist(), QByteArray(c.output) + "\r\n");
  std::printf("[ figures  ] %s: %.4f s of %.4f s expected, %.2f Hz of %.2f Hz expected, %d channel(s)%s\n",
              c.label, out.Seconds(), expectedSeconds, out.Frequency(), expectedHz, out.Channels,
              c.normalised ? qPrintable(QString(", peak %1").arg(testing::SoxPeak(output))) : "");
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VelotoolFormatTest,
    ::testing::Values(
        FormatCase{"WavStereoToMp3", "tone.wav", 2, {"-output_format=MP3", "-tempo=20"}, {}, "tone.mp3",
                   20, 0, 0, 2, false},
        FormatCase{"Mp3MonoToOgg", "tone.mp3", 1, {"-output_format=OGG", "-pitch=3"}, {}, "tone.ogg",
                   0, 3, 0, 1, false},
        FormatCase{"OggStereoToM4a", "tone.ogg", 2, {"-output_format=M4A", "-frequency=10"}, {}, "tone.m4a",
                   0, 0, 10, 2, false},
        FormatCase{"M4aStereoToWav", "tone.m4a", 2,
                   {"-output_format=WAV", "-tempo=-20", "-pitch=-2", "-frequency=5"}, {}, "tone.wav",
                   -20, -2, 5, 2, false},
        FormatCase{"WavToMonoMp3", "tone.wav", 2, {"-output_format=MP3", "-tempo=10"}, {"DownmixToMono=1"},
                   "tone.mp3", 10, 0, 0, 1, false},
        FormatCase{"OggToNormalisedWav", "tone.ogg", 2, {"-output_format=WAV"}, {"NormalizeVolume=1"},
                   "tone.wav", 0, 0, 0, 2, true},
        // Beyond all three sliders' ends, as the speed tab's typed values may be.
        FormatCase{"WavBeyondTheSliders", "tone.wav", 2,
                   {"-output_format=WAV", "-tempo=150", "-pitch=12", "-frequency=-80"}, {}, "tone.wav",
                   150, 12, -80, 2, false}),
    test::LabelOf());

// Tags of an Ogg source reach each output format as exactly those texts.
struct TagCase {
  const char* label;
  const char* format;
  const char* output;
  bool withoutFaac = false;  // a search path with no faac: the built-in encoder writes M4A
};
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.label; }

class VelotoolTagTest : public VelotoolBatchTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(VelotoolTagTest, ArriveAsGiven) {
  const QString title = "-\"Quoted\" title\\";
  const QString artist = "Björk";
  const QString comment = "line one\nline two";
  const QString source = Source("tagged.ogg", 2, 1.0, 0.5,
                                {"-t", title, "-a", artist, "-c", "comment=" + comment, "-N", "7"});
  WritePreferences({});
  const auto r = Run({QString("-output_format=") + GetParam().format, source},
                     GetParam().withoutFaac ? m_dir.filePath("empty-path") : QString());
  EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  const QString output = m_out + "/" + GetParam().output;
  if (QString(GetParam().format) == "M4A" && !GetParam().withoutFaac) {
    QStringList args = testing::StandInArguments(output);
    // The encoder writes a hidden name of the run's own, which becomes the output once complete.
    ASSERT_GE(args.size(), 2);
    EXPECT_TRUE(QRegularExpression("^\\.tagged\\.m4a\\.vtpart-.+-[0-9]+$").match(args[args.size() - 2]).hasMatch())
        << args[args.size() - 2].toStdString();
    args[args.size() - 2] = "tagged.m4a";
    EXPECT_EQ(args, (QStringList{QDir(VT_FAAC_STANDIN_DIR).filePath("faac"), "-q", "100", "-w", "-s", "--track", "7",
                                 "--title", title, "--artist", artist, "--comment", comment, "-o", "tagged.m4a", "-"}));
  } else {
    const auto tags = testing::ProbeTags(output);
    EXPECT_EQ(tags.value("title"), title);
    EXPECT_EQ(tags.value("artist"), artist);
    EXPECT_EQ(tags.value("track"), "7");
    EXPECT_EQ(QString(GetParam().format) == "MP3" ? testing::Id3v2Comment(output) : tags.value("comment"), comment);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, VelotoolTagTest,
                         ::testing::Values(TagCase{"Mp3", "MP3", "tagged.mp3"}, TagCase{"Ogg", "OGG", "tagged.ogg"},
                                           TagCase{"M4a", "M4A", "tagged.m4a"},
                                           TagCase{"M4aBuiltIn", "M4A", "tagged.m4a", true},
                                           TagCase{"M4b", "M4B", "tagged.m4b"}, TagCase{"Flac", "FLAC", "tagged.flac"},
                                           TagCase{"Opus", "OPUS", "tagged.opus"}),
                         test::LabelOf());

// The formats the program encodes itself, on a machine without faac: each output has the
// codec, rate and channels it should, the stretched length to the frame that the codec's padding
// allows (the same run written as WAV is the measure), the stretched pitch, and the source's
// tags as the container's own fields.
struct BuiltInCase {
  const char* label;
  const char* format;
  const char* output;
  QStringList keys;
  const char* codec;     // as ffprobe names it
  int rate;              // of the output; 0: the source's
  int extraFrames;       // padding at the end that the decoder keeps: AAC's last frame
  int channels;
};
void PrintTo(const BuiltInCase& c, std::ostream* os) { *os << c.label; }

class VelotoolBuiltInEncoderTest : public VelotoolBatchTest, public ::testing::WithParamInterface<BuiltInCase> {};

TEST_P(VelotoolBuiltInEncoderTest, WritesTheStretchedAudioWithoutAnOutsideEncoder) {
  const BuiltInCase& c = GetParam();
  const QString source = Source("tone.ogg", 2, 2.0, 0.5,
                                {"-t", "T \"q\"", "-a", "Björk", "-l", "Alb", "-d", "2004", "-N", "3", "-c", "comment=C"});
  const QStringList speed{"-tempo=25", "-frequency=-10", "-overwrite=replace"};
  const QString emptyPath = m_dir.filePath("empty-path");
  WritePreferences(c.keys);
  const auto wav = Run(speed + QStringList{"-output_format=WAV", source}, emptyPath);
  ASSERT_EQ(wav.ExitCode, 0) << wav.StdErr.toStdString();
  const auto r = Run(speed + QStringList{QString("-output_format=") + c.format, source}, emptyPath);
  EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  EXPECT_FALSE(r.StdErr.contains("Warning")) << r.StdErr.toStdString();

  const QString output = m_out + "/" + c.output;
  ASSERT_TRUE(QFile::exists(output));
  EXPECT_EQ(testing::ProbeStreamField(output, "codec_name"), c.codec);
  const auto reference = Decode(m_out + "/tone.wav");
  const auto out = Decode(output);
  ASSERT_GT(reference.Rate, 0);
  EXPECT_EQ(out.Rate, c.rate == 0 ? reference.Rate : c.rate);
  EXPECT_EQ(out.Channels, c.channels);
  const auto frames = [](const testing::Decoded& d) { return qint64(d.Samples.size()) / std::max(d.Channels, 1); };
  const qint64 expected = (frames(reference) * out.Rate + reference.Rate / 2) / reference.Rate;
  EXPECT_GE(frames(out), expected - 1);
  EXPECT_LE(frames(out), expected + 1 + c.extraFrames);
  const double expectedHz = 440 * 0.9;
  EXPECT_NEAR(out.Frequency(), expectedHz, expectedHz * 0.01);
  const auto tags = testing::ProbeTags(output);
  EXPECT_EQ(tags.value("title"), "T \"q\"");
  EXPECT_EQ(tags.value("artist"), "Björk");
  EXPECT_EQ(tags.value("album"), "Alb");
  EXPECT_EQ(tags.value("date"), "2004");
  EXPECT_EQ(tags.value("track"), "3");
  EXPECT_EQ(tags.value("comment"), "C");
  std::printf("[ figures  ] %s: %lld frames at %d Hz of %lld expected (+%d allowed), %.2f Hz of %.2f Hz\n",
              c.label, frames(out), out.Rate, expected, c.extraFrames, out.Frequency(), expectedHz);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, VelotoolBuiltInEncoderTest,
    ::testing::Values(BuiltInCase{"M4a", "M4A", "tone.m4a", {}, "aac", 0, 1024, 2},
                      BuiltInCase{"M4aMono", "M4A", "tone.m4a", {"DownmixToMono=1", "AACQuantizationQuality=0"},
                                  "aac", 0, 1024, 1},
                      BuiltInCase{"M4b", "M4B", "tone.m4b", {"M4BQuantizationQuality=18"}, "aac", 0, 1024, 2},
                      BuiltInCase{"FlacFastest", "FLAC", "tone.flac", {"FLACCompressionLevel=0"}, "flac", 0, 0, 2},
                      BuiltInCase{"FlacSmallest", "FLAC", "tone.flac", {"FLACCompressionLevel=8"}, "flac", 0, 0, 2},
                      BuiltInCase{"Opus16", "OPUS", "tone.opus", {"OpusBitrate=0"}, "opus", 48000, 0, 2},
                      BuiltInCase{"Opus256Mono", "OPUS", "tone.opus", {"OpusBitrate=10", "DownmixToMono=1"},
                                  "opus", 48000, 0, 1}),
    test::LabelOf());

TEST_F(VelotoolBatchTest, PreservedFolderTreeAndItsPlaylist) {
  QStringList sources;
  for (const char* name : {"M/A/1.wav", "M/A/2.wav", "M/B/3.wav", "M/B/C/4.wav"}) sources << Source(name, 1, 0.3);
  WritePreferences({"PreserveDirStruct=1", "OutputFormat=3"});
  const auto r = Run(sources);
  EXPECT_EQ(r.ExitCode, 0) << r.StdErr.toStdString();
  for (const char* name : {"A/1.wav", "A/2.wav", "B/3.wav", "B/C/4.wav"})
    EXPECT_NEAR(Decode(m_out + "/" + name).Seconds(), 0.3, 0.002) << name;
  EXPECT_EQ(Playlist(), "A/1.wav\r\nA/2.wav\r\nB/3.wav\r\nB/C/4.wav\r\n");
}

TEST_F(VelotoolBatchTest, RenameTakesTheNextFreeNumber) {
  const QString source = Source("Song.wav", 1, 0.3);
  QDir().mkpath(m_out);
  for (const char* name : {"/Song.wav", "/Song(1).wav"}) ASSERT_TRUE(QFile::copy(source, m_out + name));
  WritePreferences({"OverwritingOption=3", "OutputFormat=3"});
  EXPECT_EQ(Run({source}).ExitCode, 0);
  EXPECT_NEAR(Decode(m_out + "/Song(2).wav").Seconds(), 0.3, 0.002);
  EXPECT_EQ(Playlist(), "Song(2).wav\r\n");
}

TEST_F(VelotoolBatchTest, SkipAndUnaskedAskLeaveTheExistingFileByteForByte) {
  const QString source = Source("Song.wav", 1, 0.3);
  QDir().mkpath(m_out);
  QFile existing(m_out + "/Song.wav");
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("existing bytes");
  existing.close();
  for (const char* mode : {"1", "0"}) {
    WritePreferences({QString("OverwritingOption=") + mode, "OutputFormat=3"});
    const auto r = Run({source});
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(ReadAll(m_out + "/Song.wav"), "existing bytes");
    EXPECT_FALSE(QFile::exists(m_out + "/Playlist.m3u"));
    // Without a terminal to ask, Ask answers Skip and says so.
    EXPECT_EQ(r.StdErr.contains("Warning: " + core::Message(core::MessageId::ReplaceNotAsked).arg(m_out + "/Song.wav")),
              QString(mode) == "0")
        << r.StdErr.toStdString();
  }
}

// The warnings of a run of several files at once come in the order one at a time gives: the
// unasked overwrite question of a later file waits for an earlier file's failure.
TEST_F(VelotoolBatchTest, WarningsComeInListOrderWhateverTheJobs) {
  const QString bad = Source("bad.wav", 2, 3.0);
  const QString existing = Source("exists.wav", 1, 0.3);
  const QString good = Source("good.wav", 1, 0.3);
  const QString path = FailingLame();
  WritePreferences({"OverwritingOption=0", "OutputFormat=0"});
  QStringList seen;
  for (const char* jobs : {"-jobs=1", "-jobs=4"}) {
    QDir(m_out).removeRecursively();
    QDir().mkpath(m_out);
    QFile old(m_out + "/exists.mp3");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const auto r = Run({jobs, bad, existing, good}, path);
    EXPECT_EQ(r.ExitCode, 5) << r.StdErr.toStdString();
    QStringList warnings;
    for (const QString& line : r.StdErr.split('\n'))
      if (line.startsWith("Warning: ")) warnings << line;
    ASSERT_EQ(warnings.size(), 2) << r.StdErr.toStdString();
    EXPECT_TRUE(warnings[0].contains("bad.wav")) << warnings[0].toStdString();
    EXPECT_EQ(warnings[1], "Warning: " + core::Message(core::MessageId::ReplaceNotAsked).arg(m_out + "/exists.mp3"));
    if (seen.isEmpty()) seen = warnings;
    EXPECT_EQ(warnings, seen) << jobs;
  }
}

// Ctrl+C is the terminal's Cancel: the first file stays and is listed, the run ends with 1.
// One file at a time, so that the third has not begun (the parallel case is in parallel_run_test).
// TERM (a time limit, a service manager) and HUP (the ssh session went away) end the run the
// same way, with the playlist of what was converted; so they do with the window's front end.
TEST_F(VelotoolBatchTest, InterruptDuringTheSecondFileEndsWithCode1) {
  const QString first = Source("first.wav", 1, 0.3);
  const QString second = Source("second.wav", 2, 120.0);
  const QString third = Source("third.wav", 1, 0.3);
  for (const bool display : {false, true}) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
  SCOPED_TRACE(std::string(display ? "display " : "terminal ") + (signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP"));
  QDir(m_out).removeRecursively();
  WritePreferences({"OutputFormat=3"});
  QProcess velotool;
  QStringList env{"HOME=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.filePath("config"), "LC_ALL=C.UTF-8"};
  // No session bus either: libdbus would otherwise start one for the made-up display by forking
  // the running program, whose child can stay stuck on a lock another thread held (seen under
  // the sanitizers), and the run would wait for it.
  if (display) env << "DISPLAY=:4242" << "QT_QPA_PLATFORM=offscreen" << "DBUS_SESSION_BUS_ADDRESS=disabled:";
  velotool.setProcessEnvironment(test::HeadlessEnvironment(env));
  velotool.setWorkingDirectory(m_dir.path());
  velotool.setStandardInputFile(QProcess::nullDevice());
  velotool.setReadChannel(QProcess::StandardError);
  velotool.start(VT_BUILD_DIR "/velotool", {"-run", "-jobs=1", "-tempo=30", first, second, third});
  // The first file takes its name once complete; the second then runs for a while.
  QByteArray err;
  QElapsedTimer waiting;
  waiting.start();
  while (!QFile::exists(m_out + "/first.wav") && waiting.elapsed() < 30000) {
    velotool.waitForReadyRead(20);
    err += velotool.readAllStandardError();
  }
  ASSERT_TRUE(QFile::exists(m_out + "/first.wav")) << err.toStdString();
  ::kill(pid_t(velotool.processId()), signal);
  // Generous: the sanitizer build on a loaded machine converts slowly up to the next block.
  const bool ended = velotool.waitForFinished(180000);
  ASSERT_TRUE(ended) << (err + velotool.readAllStandardError()).toStdString();
  EXPECT_EQ(velotool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(velotool.exitCode(), 1) << (err + velotool.readAllStandardError()).toStdString();
  EXPECT_EQ(Playlist(), "first.wav\r\n");
  EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"Playlist.m3u", "first.wav"}));
  EXPECT_FALSE(QFile::exists(m_out + "/third.wav"));
  }
  }
}

// velotool -run ... 2>&1 | head -1: once the reader has gone, every message and progress line
// is lost, but the run goes on to its end.
TEST_F(VelotoolBatchTest, AClosedStandardErrorDoesNotEndTheRun) {
  const QString first = Source("first.wav", 1, 0.5);
  const QString second = Source("second.wav", 2, 0.5);
  WritePreferences({"OutputFormat=3"});
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);  // nobody will ever read
  const QByteArray program = VT_BUILD_DIR "/velotool";
  const QByteArray dir = QFile::encodeName(m_dir.path());
  std::vector<QByteArray> args{program, "-run", QFile::encodeName(first), "/no/such/file.wav",
                               QFile::encodeName(second)};
  std::vector<char*> argv;
  for (QByteArray& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<QByteArray> env{"HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/config", "LC_ALL=C.UTF-8",
                              "PATH=" + qgetenv("PATH")};
  std::vector<char*> envp;
  for (QByteArray& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addchdir_np(&actions, dir.constData());
  // A test runner may ignore SIGPIPE itself; the program must not rely on inheriting that.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, program.constData(), &actions, &attr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(pipeEnds[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 5);  // the missing file was left out
  EXPECT_NEAR(Decode(m_out + "/first.wav").Seconds(), 0.5, 0.002);
  EXPECT_NEAR(Decode(m_out + "/second.wav").Seconds(), 0.5, 0.002);
  EXPECT_EQ(Playlist(), "first.wav\r\nsecond.wav\r\n");
}

TEST_F(VelotoolBatchTest, AnEmptyDestinationEndsWithCode2) {
  const QString source = Source("Song.wav", 1, 0.3);
  WritePreferences({"OutputFormat=3"}, false);
  const auto r = Run({source});
  EXPECT_EQ(r.ExitCode, 2);
  EXPECT_EQ(r.StdErr, "Error: " + core::Message(core::MessageId::CannotCreateDestination).arg(QString()) + "\n");
}

TEST_F(VelotoolBatchTest, AMissingEncoderConvertsNothingAndEndsWithCode4) {
  const QString source = Source("Song.wav", 1, 0.3);
  WritePreferences({});
  const auto r = Run({"-output_format=MP3", source}, m_dir.filePath("empty-path"));
  EXPECT_EQ(r.ExitCode, 4);
  EXPECT_EQ(r.StdErr, "Error: " + core::Message(core::MessageId::EncoderMissingLame) + "\n");
  EXPECT_FALSE(QFileInfo::exists(m_out));
}

// A script tells success from failure by the exit code alone: 0 only when every file was
// converted or left alone by the overwrite setting.
TEST_F(VelotoolBatchTest, TheExitCodeTellsHowTheRunEnded) {
  const QString good = Source("good.wav", 1, 0.3);
  const QString bad = Source("bad.wav", 1, 0.3);
  const QString withLame = FailingLame();

  struct Case {
    const char* label;
    QStringList args;
    QStringList keys;
    QString path;       // $PATH of the run
    bool existingGood;  // out/good.mp3 is there before the run
    int code;
  };
  const Case cases[] = {
      {"all_converted", {"-jobs=1", good}, {}, withLame, false, 0},
      {"skipped_by_the_policy", {"-jobs=1", good}, {"OverwritingOption=1"}, withLame, true, 0},
      {"one_fails", {"-jobs=1", good, bad}, {}, withLame, false, 5},
      {"one_fails_of_several_at_once", {"-jobs=2", bad, good}, {}, withLame, false, 5},
      {"encoder_missing", {"-jobs=1", good}, {}, m_dir.filePath("empty-path"), false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QDir(m_out).removeRecursively();
    if (c.existingGood) {
      WriteFile(m_out + "/good.mp3", "existing bytes");
    }
    WritePreferences(QStringList{"OutputFormat=0", "CreatePlaylist=1"} + c.keys);
    const auto r = Run(c.args, c.path);
    EXPECT_EQ(r.ExitCode, c.code) << r.StdErr.toStdString();
    if (c.code == 5) {
      EXPECT_TRUE(r.StdErr.contains("Warning: ")) << r.StdErr.toStdString();
      EXPECT_EQ(Playlist(), "good.mp3\r\n");
      EXPECT_FALSE(QFileInfo::exists(m_out + "/bad.mp3"));
    }
    if (c.existingGood) {
      EXPECT_EQ(ReadAll(m_out + "/good.mp3"), "existing bytes");
    }
  }
}

// A failed item's output is removed: it looks finished, and the next run with Skip would keep
// it. (A cancelled item's output stays: InterruptDuringTheSecondFileEndsWithCode1.)
TEST_F(VelotoolBatchTest, AFailedItemLeavesNoOutputForTheNextRunToSkip) {
  const QString bad = Source("bad.wav", 1, 0.3);
  const QString other = Source("other.wav", 1, 0.3);
  const QString path = FailingLame();
  for (const char* jobs : {"-jobs=1", "-jobs=2"}) {
    SCOPED_TRACE(jobs);
    QDir(m_out).removeRecursively();
    WritePreferences({"OutputFormat=0", "OverwritingOption=1", "CreatePlaylist=0"});
    EXPECT_EQ(Run({jobs, bad, other}, path).ExitCode, 5);
    EXPECT_EQ(OutEntries(), QStringList{"other.mp3"});
  }
}

// Replace keeps the old output until the new one is complete: a failed encoder leaves it byte
// for byte, a finished one replaces it; no hidden file is left behind either way.
TEST_F(VelotoolBatchTest, ReplaceKeepsTheOldFileUntilTheNewOneIsComplete) {
  const QString bad = Source("bad.wav", 1, 0.3);
  const QString good = Source("good.wav", 1, 0.3);
  const QString path = FailingLame();
  for (const char* jobs : {"-jobs=1", "-jobs=2"}) {
    SCOPED_TRACE(jobs);
    QDir(m_out).removeRecursively();
    WriteFile(m_out + "/bad.mp3", "old bad");
    WriteFile(m_out + "/good.mp3", "old good");
    WritePreferences({"OutputFormat=0", "OverwritingOption=2", "CreatePlaylist=0"});
    EXPECT_EQ(Run({jobs, bad, good}, path).ExitCode, 5);
    EXPECT_EQ(OutEntries(), (QStringList{"bad.mp3", "good.mp3"}));
    EXPECT_EQ(ReadAll(m_out + "/bad.mp3"), "old bad");
    // The stand-in stores its input: the new file holds the 0.3 s of mono samples.
    EXPECT_GE(QFileInfo(m_out + "/good.mp3").size(), qint64(0.3 * 44100) * 2);
  }
}

}  // namespace
}  // namespace vt::conversion
