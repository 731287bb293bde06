// Runs that convert several files at once against the same runs one at a time: outputs byte for
// byte, playlists, warnings; decisions in list order (the overwrite question with an "all"
// answer while earlier files still run, free names for files of the same name); a failing
// encoder; Cancel of a parallel batch run leaving no encoder behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>
#include <map>
#include <optional>

#include "conversion/conversion_job.h"
#include "conversion/conversion_run.h"
#include "conversion_fixtures.h"
#include "core/message_table.h"
#include "support/run_program.h"
#include "support/scripted_front_end.h"
#include "tests/support/core_application.h"
#include "tests/support/test_label.h"

namespace vt::conversion {
namespace {

using testing::Decode;
using testing::ReadAll;

// Every file below folder (relative name -> bytes).
std::map<QString, QByteArray> FilesBelow(const QString& folder) {
  std::map<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    files[QDir(folder).relativeFilePath(path)] = ReadAll(path);
  }
  return files;
}

class ParallelRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)vt::test::EnsureCoreApplication();
    ASSERT_TRUE(m_dir.isValid());
    m_settings.Options.OpenDestFolder = false;
    m_settings.Options.CreatePlaylist = true;
    m_settings.CommandLineRun = true;
    m_settings.ProgramDir = VT_FAAC_STANDIN_DIR;
    m_settings.SearchPath = qEnvironmentVariable("PATH");
  }

  // A source of the list: a WAV made here, or one encoded from it by the name's extension.
  core::AudioFileItem& Add(const QString& relative, double seconds, int channels = 2, int rate = 44100,
                           double hz = 440) {
    const QString path = m_dir.filePath(relative);
    const QString wav = relative.endsWith(".wav") ? path : m_dir.filePath("gen/" + relative + ".wav");
    EXPECT_TRUE(testing::MakeSineWav(wav, seconds, channels, hz, 0.4, rate));
    if (wav != path) {
      EXPECT_TRUE(testing::EncodeFixture(wav, path));
    }
    core::AudioFileItem item;
    item.FilePath = path;
    item.FileDir = path.left(path.lastIndexOf(u'/') + 1);
    item.FileName = path.mid(path.lastIndexOf(u'/') + 1);
    item.SampleRate = std::uint32_t(rate);
    item.Channels = std::uint32_t(channels);
    item.Duration = std::uint32_t(std::lround(seconds));
    m_items.push_back(item);
    return m_items.back();
  }

  // A run on this thread (several files at once on workers of their own).
  RunOutcome RunInto(const QString& out, int jobs, test::ScriptedFrontEnd& frontEnd) {
    RunSettings settings = m_settings;
    settings.Options.DestFolders = {out};
    settings.Jobs = jobs;
    RunState state;
    return RunConversion(m_items, settings, state, frontEnd, frontEnd);
  }

  // A run as a job, this thread's event loop turning until it has finished.
  std::optional<RunOutcome> RunAsJob(const QString& out, int jobs) {
    RunSettings settings = m_settings;
    settings.Options.DestFolders = {out};
    settings.Jobs = jobs;
    ConversionJob job(m_items, settings, m_frontEnd, m_frontEnd);
    QEventLoop loop;
    std::optional<RunOutcome> finished;
    QObject::connect(&job, &ConversionJob::Finished, &loop, [&](RunOutcome outcome) {
      finished = outcome;
      loop.quit();
    });
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    if (!job.Start()) return std::nullopt;
    loop.exec();
    return finished;
  }

  static std::vector<QString> Warnings(const test::ScriptedFrontEnd& frontEnd) {
    std::vector<QString> texts;
    for (const auto& m : frontEnd.Messages)
      if (m.Kind == core::MessageKind::Warning) texts.push_back(m.Text);
    return texts;
  }

  QTemporaryDir m_dir;
  RunSettings m_settings;
  test::ScriptedFrontEnd m_frontEnd;
  std::vector<core::AudioFileItem> m_items;
};

struct SameOutputCase {
  const char* label;
  core::OutputFormatKind format;
  bool normalizeAndMono;
};
void PrintTo(const SameOutputCase& c, std::ostream* os) { *os << c.label; }

class ParallelSameOutputTest : public ParallelRunTest, public ::testing::WithParamInterface<SameOutputCase> {};

// Twelve files of mixed formats, lengths, rates and speeds (one that cannot be opened, two of
// the same name renamed): one at a time and eight at once give the same files, the same
// playlist and the same warnings in the same order.
TEST_P(ParallelSameOutputTest, EightAtOnceWriteWhatOneAtATimeWrites) {
  const SameOutputCase& c = GetParam();
  Add("src/a.wav", 1.2);
  Add("src/b.mp3", 0.8, 2, 44100, 330).TempoScaling = 20;
  Add("src/c.ogg", 0.6, 1, 22050, 550).PitchShifting = 3;
  Add("src/d.wav", 1.6, 1, 48000, 660).PlaybackRate = -10;
  Add("src/sub/a.wav", 0.5, 2, 44100, 220);  // the same output name as the first
  Add("src/e.mp3", 0.4, 1, 44100, 880).TempoScaling = -30;
  Add("src/f.wav", 0.3, 2, 32000, 440);
  Add("src/g.ogg", 1.0, 2, 44100, 300).TempoScaling = 50;
  core::AudioFileItem& broken = Add("src/h.wav", 0.5);
  Add("src/i.wav", 0.7, 1, 16000, 500).PitchShifting = -4;
  Add("src/j.mp3", 0.9, 2, 48000, 700);
  Add("src/k.wav", 0.2, 2, 44100, 1000).PlaybackRate = 25;
  ASSERT_EQ(m_items.size(), 12u);
  {
    QFile f(broken.FilePath);  // not audio at all
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("no audio in here");
  }
  m_settings.Options.OutputFormat = c.format;
  m_settings.Options.OverwritingOption = core::OverwriteMode::Rename;
  m_settings.Options.NormalizeVolume = c.normalizeAndMono;
  m_settings.Options.DownmixToMono = c.normalizeAndMono;

  test::ScriptedFrontEnd one;
  test::ScriptedFrontEnd eight;
  const QString outOne = m_dir.filePath("one");
  const QString outEight = m_dir.filePath("eight");
  ASSERT_EQ(RunInto(outOne, 1, one), RunOutcome::DoneWithFailures);
  ASSERT_EQ(RunInto(outEight, 8, eight), RunOutcome::DoneWithFailures);

  const auto filesOne = FilesBelow(outOne);
  const auto filesEight = FilesBelow(outEight);
  ASSERT_EQ(filesOne.size(), 12u);  // eleven outputs and the playlist
  EXPECT_TRUE(filesOne.count("a(1)." + QString(c.format == core::OutputFormatKind::WAV ? "wav" : "mp3")));
  ASSERT_EQ(filesOne.size(), filesEight.size());
  for (const auto& [name, bytes] : filesOne) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(filesEight.count(name));
    EXPECT_GT(bytes.size(), 0);
    EXPECT_TRUE(bytes == filesEight.at(name));
  }
  EXPECT_EQ(Warnings(one), Warnings(eight));
  EXPECT_EQ(Warnings(one).size(), 1u);
  // The bars of a run of several files reach the end, and it said how many files were running.
  EXPECT_EQ(eight.Values.back().OverallValue, 100);
  EXPECT_TRUE(std::any_of(eight.Values.begin(), eight.Values.end(),
                          [](const core::RunProgress& p) { return p.FilesInProgress > 1; }));
  EXPECT_TRUE(std::all_of(one.Values.begin(), one.Values.end(),
                          [](const core::RunProgress& p) { return p.FilesInProgress == 0; }));
}

INSTANTIATE_TEST_SUITE_P(Formats, ParallelSameOutputTest,
                         ::testing::Values(SameOutputCase{"Wav", core::OutputFormatKind::WAV, false},
                                           SameOutputCase{"Mp3", core::OutputFormatKind::MP3, false},
                                           SameOutputCase{"WavNormalizedMono", core::OutputFormatKind::WAV, true},
                                           SameOutputCase{"Mp3NormalizedMono", core::OutputFormatKind::MP3, true}),
                         vt::test::LabelOf());

// The question comes in list order while the long first file is still being converted, and
// its "all" answer holds for the later file without a second question.
TEST_F(ParallelRunTest, TheQuestionComesInListOrderAndAnAllAnswerHoldsForLaterFiles) {
  Add("src/long.wav", 60.0).TempoScaling = 10;
  Add("src/b.wav", 0.3);
  Add("src/c.wav", 0.3);
  Add("src/d.wav", 0.3);
  Add("src/e.wav", 0.3);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  const QString out = m_dir.filePath("out");
  ASSERT_TRUE(QDir().mkpath(out));
  for (const char* name : {"c.wav", "e.wav"}) {
    QFile f(out + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  m_frontEnd.Answers = {core::TReplaceAction::raReplaceAll};
  int runningWhenAsked = -1;
  QString stepWhenAsked;
  m_frontEnd.WhileAsking = [&] {
    runningWhenAsked = m_frontEnd.Values.empty() ? -1 : m_frontEnd.Values.back().FilesInProgress;
    stepWhenAsked = m_frontEnd.StepTexts.empty() ? QString() : m_frontEnd.StepTexts.back();
  };

  EXPECT_EQ(RunAsJob(out, 3), RunOutcome::Done);
  EXPECT_EQ(m_frontEnd.Questions, std::vector<QString>{out + "/c.wav"});
  // The file bar follows the first unfinished file: the long one was still being converted.
  EXPECT_GE(runningWhenAsked, 1);
  EXPECT_EQ(stepWhenAsked, core::Message(core::MessageId::Encoding).arg("long.wav"));
  EXPECT_NE(ReadAll(out + "/c.wav"), "old");
  EXPECT_NE(ReadAll(out + "/e.wav"), "old");
  EXPECT_EQ(ReadAll(out + "/Playlist.m3u"), "long.wav\r\nb.wav\r\nc.wav\r\nd.wav\r\ne.wav\r\n");
}

// Three sources named alike, from three folders, all running at once: the free names follow
// the list's order, a name given to a file still being written counts as taken.
TEST_F(ParallelRunTest, RenameGivesFreeNamesInListOrder) {
  Add("src/x/Song.wav", 1.5);
  Add("src/y/Song.wav", 1.0);
  Add("src/z/Song.wav", 0.5);
  m_settings.Options.OutputFormat = core::OutputFormatKind::MP3;
  m_settings.Options.OverwritingOption = core::OverwriteMode::Rename;
  const QString out = m_dir.filePath("out");

  EXPECT_EQ(RunAsJob(out, 8), RunOutcome::Done);
  EXPECT_TRUE(m_frontEnd.Questions.empty());
  EXPECT_EQ(ReadAll(out + "/Playlist.m3u"), "Song.mp3\r\nSong(1).mp3\r\nSong(2).mp3\r\n");
  EXPECT_NEAR(Decode(out + "/Song.mp3").Seconds(), 1.5, 0.1);
  EXPECT_NEAR(Decode(out + "/Song(1).mp3").Seconds(), 1.0, 0.1);
  EXPECT_NEAR(Decode(out + "/Song(2).mp3").Seconds(), 0.5, 0.1);
}

// The encoder fails on the third of eight files: the others are converted and listed.
TEST_F(ParallelRunTest, AFailingEncoderLeavesTheOthersConverted) {
  for (const char* name : {"a", "b", "bad", "d", "e", "f", "g", "h"}) Add(QString("src/%1.wav").arg(name), 0.4);
  m_settings.Options.OutputFormat = core::OutputFormatKind::AAC;
  qputenv("FAAC_STANDIN_FAIL", "bad.m4a");
  const auto outcome = RunAsJob(m_dir.filePath("out"), 8);
  qunsetenv("FAAC_STANDIN_FAIL");

  EXPECT_EQ(outcome, RunOutcome::DoneWithFailures);
  const auto warnings = Warnings(m_frontEnd);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].contains("faac stand-in: failing")) << warnings[0].toStdString();
  EXPECT_EQ(ReadAll(m_dir.filePath("out/Playlist.m3u")),
            "a.m4a\r\nb.m4a\r\nd.m4a\r\ne.m4a\r\nf.m4a\r\ng.m4a\r\nh.m4a\r\n");
}

// The lame processes working in folder (an encoder runs in its output's folder).
int EncodersWriting(const QString& folder) {
  int count = 0;
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    (void)pid.toInt(&number);
    if (!number) continue;
    const QByteArray commandLine = ReadAll("/proc/" + pid + "/cmdline");
    const QByteArray program = commandLine.left(commandLine.indexOf('\0'));
    if (program != "lame" && !program.endsWith("/lame")) continue;
    if (!canonical.isEmpty() && QFileInfo("/proc/" + pid + "/cwd").symLinkTarget() == canonical) ++count;
  }
  return count;
}

// Ctrl+C during a batch run with four files at once: every running file stops, no encoder is
// left behind, the exit code is 1.
TEST_F(ParallelRunTest, CancelOfAParallelBatchRunLeavesNoEncoderAndEndsWithCode1) {
  QStringList sources;
  for (const char* name : {"a", "b", "c", "d", "e"}) {
    const QString path = m_dir.filePath(QString("src/%1.wav").arg(name));
    ASSERT_TRUE(testing::MakeSineWav(path, 100.0, 2));
    sources << path;
  }
  const QString out = m_dir.filePath("out");
  {
    QFile f(m_dir.filePath("Velotool.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("[Preferences]\r\nOpenDestFolder=0\r\nOutputFormat=0\r\nDestFolders=" + out + "\r\n").toUtf8());
  }
  QProcess velotool;
  const QProcessEnvironment env = test::HeadlessEnvironment(
      {"HOME=" + m_dir.path(), "XDG_CONFIG_HOME=" + m_dir.filePath("config"), "LC_ALL=C.UTF-8"});
  velotool.setProcessEnvironment(env);
  velotool.setWorkingDirectory(m_dir.path());
  velotool.setStandardInputFile(QProcess::nullDevice());
  velotool.setReadChannel(QProcess::StandardError);
  velotool.start(VT_BUILD_DIR "/velotool", QStringList{"-run", "-jobs=4", "-tempo=20"} + sources);
  ASSERT_TRUE(velotool.waitForStarted(30000));
  // Once several encoders write, the run is well under way.
  for (int i = 0; i < 3000 && EncodersWriting(out) < 2; ++i) QThread::msleep(10);
  EXPECT_GE(EncodersWriting(out), 1);
  ::kill(pid_t(velotool.processId()), SIGINT);
  ASSERT_TRUE(velotool.waitForFinished(60000));
  const QByteArray err = velotool.readAllStandardError();
  EXPECT_EQ(velotool.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(velotool.exitCode(), 1) << err.toStdString();
  EXPECT_EQ(EncodersWriting(out), 0);
  EXPECT_FALSE(QFile::exists(out + "/e.mp3"));  // never started
  EXPECT_FALSE(QFile::exists(out + "/Playlist.m3u"));
}

}  // namespace
}  // namespace vt::conversion
