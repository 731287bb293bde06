// Whole runs of the conversion core on generated files, driven through the scripted front end:
// outcomes, warnings, playlist, progress values, cancelling, failing encoders, tags.
#include "conversion/conversion_run.h"

#include <gtest/gtest.h>

#include "support/test_label.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "conversion/encoder_command_line.h"
#include "conversion/partial_output.h"
#include "conversion_fixtures.h"
#include "core/message_table.h"
#include "support/scripted_front_end.h"

namespace vt::conversion {
namespace {

using testing::Decode;
using testing::ReadAll;

// Each test fills m_items through AddWav, adjusts m_settings, calls Run and then compares the
// files in m_out with what m_frontEnd recorded. RunConversion is called directly, so its outcome
// is the return value and no event loop is needed. A second Run within one test starts from what
// the first left: output files, m_state, and the recorded messages and questions, unless the test
// clears them.
class ConversionRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_out = m_dir.filePath("out");
    m_settings.Options.DestFolders = {m_out};
    m_settings.Options.OpenDestFolder = false;
    // As a batch run, a finished or cancelled conversion adds no closing message, so tests can
    // expect m_frontEnd.Messages to hold warnings and errors alone.
    m_settings.CommandLineRun = true;
    m_settings.ProgramDir = VT_FAAC_STANDIN_DIR;
    m_settings.SearchPath = qEnvironmentVariable("PATH");
  }

  // Writes a real WAV and queues the item that describes it, with the fields filled from the
  // arguments rather than read from the file. The returned item is a copy: to change tempo or tags
  // for the run, a test must edit the entry in m_items.
  core::AudioFileItem AddWav(const QString& relative, double seconds = 1.0, int channels = 2,
                             double amplitude = 0.5, int rate = 44100) {
    const QString path = m_dir.filePath(relative);
    EXPECT_TRUE(testing::MakeSineWav(path, seconds, channels, 440, amplitude, rate));
    core::AudioFileItem item;
    item.FilePath = path;
    // The folder keeps its trailing slash: ".../src/a.wav" splits into ".../src/" and "a.wav".
    item.FileDir = path.left(path.lastIndexOf(u'/') + 1);
    item.FileName = path.mid(path.lastIndexOf(u'/') + 1);
    item.SampleRate = std::uint32_t(rate);
    item.Channels = std::uint32_t(channels);
    // Whole seconds, rounded with halves away from zero: 0.5 s becomes 1, while 0.3 s and 0.1 s
    // become 0. Many of the short items here therefore run with a Duration of 0.
    item.Duration = std::uint32_t(std::lround(seconds));
    m_items.push_back(item);
    return item;
  }

  // The scripted front end fills both front-end parameters, so one object records messages,
  // questions and progress together.
  RunOutcome Run() { return RunConversion(m_items, m_settings, m_state, m_frontEnd, m_frontEnd); }

  // Collects from every run since m_frontEnd was last reset, so a test with several runs sees
  // their warnings together.
  std::vector<QString> Warnings() const {
    std::vector<QString> texts;
    for (const auto& m : m_frontEnd.Messages)
      if (m.Kind == core::MessageKind::Warning) texts.push_back(m.Text);
    return texts;
  }

  // A missing playlist and an empty one both give empty bytes; tests that need to prove absence
  // use QFile::exists instead.
  QByteArray Playlist() const { return ReadAll(m_out + "/Playlist.m3u"); }

  QTemporaryDir m_dir;
  QString m_out;
  RunSettings m_settings;
  RunState m_state;
  test::ScriptedFrontEnd m_frontEnd;
  std::vector<core::AudioFileItem> m_items;
};

TEST_F(ConversionRunTest, ADeletedSourceIsWarnedAboutOnceAndTheOthersAreConverted) {
  AddWav("src/a.wav");
  const auto b = AddWav("src/b.wav");
  AddWav("src/c.wav");
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  ASSERT_TRUE(QFile::remove(b.FilePath));
  // The working directory belongs to the whole process, so a run must leave it as it found it.
  const QString before = QDir::currentPath();

  EXPECT_EQ(Run(), RunOutcome::DoneWithFailures);
  EXPECT_EQ(Warnings(), std::vector<QString>{core::Message(core::MessageId::CannotOpenFile).arg(b.FilePath)});
  EXPECT_EQ(Playlist(), "a.wav\r\nc.wav\r\n");
  EXPECT_NEAR(Decode(m_out + "/a.wav").Seconds(), 1.0, 0.005);
  EXPECT_NEAR(Decode(m_out + "/c.wav").Seconds(), 1.0, 0.005);
  EXPECT_EQ(QDir::currentPath(), before);
  EXPECT_EQ(m_frontEnd.ProgressShown, 1);
  EXPECT_EQ(m_frontEnd.ProgressClosed, 1);
  EXPECT_FALSE(m_frontEnd.TaskbarActive);
  // Checks the mapping of a fully successful outcome only; this run itself ended as
  // DoneWithFailures.
  EXPECT_EQ(BatchExitCode(RunOutcome::Done), 0);
}

TEST_F(ConversionRunTest, CancelDuringTheSecondFileKeepsOnlyTheFirstInThePlaylist) {
  AddWav("src/a.wav", 2.0);
  AddWav("src/b.wav", 2.0);
  AddWav("src/c.wav", 2.0);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.OpenDestFolder = true;
  // By the time b.wav is being worked on, a.wav is complete, so it must survive the Cancel and be
  // listed, while c.wav must never be begun.
  m_frontEnd.CancelDuring("b.wav");

  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome, RunOutcome::Interrupted);
  EXPECT_EQ(BatchExitCode(outcome), 1);
  EXPECT_EQ(Playlist(), "a.wav\r\n");
  EXPECT_NEAR(Decode(m_out + "/a.wav").Seconds(), 2.0, 0.01);
  // What was written of the cancelled item goes, hidden partial file and all: a truncated file
  // under its name would look finished to the next run.
  EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"Playlist.m3u", "a.wav"}));
  EXPECT_FALSE(QFile::exists(m_out + "/c.wav"));
  EXPECT_EQ(FolderToOpen(m_settings.Options, outcome), m_out);  // still opened after a Cancel
  EXPECT_TRUE(m_frontEnd.Messages.empty());
}

TEST_F(ConversionRunTest, OutsideABatchRunTheOutcomeIsAnInformationMessage) {
  AddWav("src/a.wav", 0.5);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.CommandLineRun = false;
  EXPECT_EQ(Run(), RunOutcome::Done);
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Kind, core::MessageKind::Information);
  EXPECT_EQ(m_frontEnd.Messages[0].Text, core::Message(core::MessageId::ConversionDone));

  // Clearing the front end drops the first run's message, so the size check below counts only the
  // second run's.
  m_frontEnd = {};
  m_frontEnd.CancelDuring("a.wav");
  // a.wav now exists from the first run. Under the default Ask mode it would raise a question for
  // which the reset front end has no answer prepared.
  m_settings.Options.OverwritingOption = core::OverwriteMode::Replace;
  EXPECT_EQ(Run(), RunOutcome::Interrupted);
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Text, core::Message(core::MessageId::ConversionInterrupted));
}

TEST_F(ConversionRunTest, CancelInTheOverwriteQuestionEndsTheRunAsInterrupted) {
  AddWav("src/a.wav", 0.5);
  AddWav("src/b.wav", 0.5);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  ASSERT_TRUE(QDir().mkpath(m_out));
  QFile existing(m_out + "/b.wav");
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("keep");
  // Closing flushes the four bytes to disk, so the run meets the complete file and the later
  // comparison with "keep" is meaningful.
  existing.close();
  // Only b.wav exists beforehand, so a.wav is converted without a question and the single answer
  // is used for b.wav. The playlist must then still list the finished a.wav.
  m_frontEnd.Answers = {core::TReplaceAction::raCancel};
  EXPECT_EQ(Run(), RunOutcome::Interrupted);
  EXPECT_EQ(m_frontEnd.Questions, std::vector<QString>{m_out + "/b.wav"});
  EXPECT_EQ(ReadAll(m_out + "/b.wav"), "keep");
  EXPECT_EQ(Playlist(), "a.wav\r\n");
}

// The front end is not reset between the three runs, so its question count adds up: 0 after the
// first, when no output exists yet, 1 after the second, when one answer covers both files, and 1 +
// 2 = 3 after the third.
TEST_F(ConversionRunTest, AnAllAnswerHoldsForItsRunOnly) {
  AddWav("src/a.wav", 0.1);
  AddWav("src/b.wav", 0.1);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  EXPECT_EQ(Run(), RunOutcome::Done);
  m_frontEnd.Answers = {core::TReplaceAction::raSkipAll};
  EXPECT_EQ(Run(), RunOutcome::Done);
  EXPECT_EQ(m_frontEnd.Questions.size(), 1u);  // b was skipped without a question
  m_frontEnd.Answers = {core::TReplaceAction::raSkip, core::TReplaceAction::raSkip};
  EXPECT_EQ(Run(), RunOutcome::Done);
  EXPECT_EQ(m_frontEnd.Questions.size(), 3u);  // the next run asks again
  // The answer must not be written back into the settings, or the choice would carry over to later
  // runs.
  EXPECT_EQ(m_settings.Options.OverwritingOption, core::OverwriteMode::Ask);
}

TEST_F(ConversionRunTest, AFailingEncoderIsWarnedAboutAndLeftOutOfThePlaylist) {
  for (const char* mode : {"early", "late"}) {
    SCOPED_TRACE(mode);
    m_items.clear();
    m_frontEnd = {};
    // Without this, a.m4a and c.m4a from the "early" round would raise overwrite questions in the
    // "late" round.
    QDir(m_out).removeRecursively();
    AddWav("src/a.wav");
    AddWav("src/bad.wav");
    AddWav("src/c.wav");
    m_settings.Options.OutputFormat = core::OutputFormatKind::AAC;
    qputenv("FAAC_STANDIN_FAIL", "bad.m4a");
    qputenv("FAAC_STANDIN_FAIL_MODE", mode);
    const RunOutcome outcome = Run();
    // Both variables are removed before the first assertion: a failing ASSERT leaves the test at
    // once, and the environment would then make encoders fail in later tests of the same process.
    qunsetenv("FAAC_STANDIN_FAIL");
    qunsetenv("FAAC_STANDIN_FAIL_MODE");
    EXPECT_EQ(outcome, RunOutcome::DoneWithFailures);
    EXPECT_EQ(BatchExitCode(outcome), 5);
    const auto warnings = Warnings();
    ASSERT_EQ(warnings.size(), 1u);
    // An empty second argument yields the fixed part of the warning with the file's path; the real
    // warning goes on with the encoder's own text, which the next check looks for.
    EXPECT_TRUE(warnings[0].startsWith(core::Message(core::MessageId::EncoderFailed)
                                           .arg(m_dir.filePath("src/bad.wav"), QString())))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains("faac stand-in: failing")) << warnings[0].toStdString();
    EXPECT_EQ(Playlist(), "a.m4a\r\nc.m4a\r\n");
  }
}

// The warning names the file and what the time-stretcher cannot take.
TEST_F(ConversionRunTest, AStreamTheTimeStretcherRefusesIsWarnedAboutWithItsReasonAndSkipped) {
  // Each of the two bad files breaks just one limit: 18 channels against 15, and 384000 Hz against
  // 192000. The test sets no tempo, pitch or rate, so the limits hold for plain conversions as
  // well.
  const QString many = AddWav("src/many.wav", 0.1, 18).FilePath;
  const QString fast = AddWav("src/fast.wav", 0.1, 2, 0.5, 384000).FilePath;
  AddWav("src/fine.wav", 0.1);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  EXPECT_EQ(Run(), RunOutcome::DoneWithFailures);
  // The arguments are the path, the value found and the limit, in that order. The warnings must
  // come in list order.
  EXPECT_EQ(Warnings(), (std::vector<QString>{
                            core::Message(core::MessageId::TooManyChannelsToConvert).arg(many).arg(18).arg(15),
                            core::Message(core::MessageId::SampleRateTooHighToConvert).arg(fast).arg(384000).arg(192000),
                        }));
  EXPECT_EQ(Playlist(), "fine.wav\r\n");
}

// What the end of a run reports: converted, skipped by the policy, failed; one at a time and
// several at once, and afresh in the next run.
TEST_F(ConversionRunTest, TheRunCountsItsConvertedSkippedAndFailedItems) {
  // Expected results: kept.wav is skipped because its output exists, many.wav fails on its 18
  // channels, and fine.wav and new.wav are converted.
  AddWav("src/kept.wav", 0.1);
  AddWav("src/many.wav", 0.1, 18);
  AddWav("src/fine.wav", 0.1);
  AddWav("src/new.wav", 0.1);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.OverwritingOption = core::OverwriteMode::Skip;
  ASSERT_TRUE(QDir().mkpath(m_out));
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    // The Skip policy would pass over outputs left by the round with one job; the second round
    // would then count three skipped items and none converted.
    QFile::remove(m_out + "/fine.wav");
    QFile::remove(m_out + "/new.wav");
    QFile existing(m_out + "/kept.wav");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    m_settings.Jobs = jobs;
    EXPECT_EQ(Run(), RunOutcome::DoneWithFailures);
    // m_state is deliberately not reset between the rounds. Counts that went on adding up would
    // show 4, 2 and 2 in the second round.
    EXPECT_EQ(m_state.ConvertedItems, 2);
    EXPECT_EQ(m_state.SkippedItems, 1);
    EXPECT_EQ(m_state.FailedItems, 1);
  }
}

TEST_F(ConversionRunTest, AnEncoderThatCannotBeStartedIsWarnedAboutAndSkipped) {
  AddWav("src/a.wav", 0.1);
  const QString folder = m_dir.filePath("broken");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile fake(folder + "/faac");
  ASSERT_TRUE(fake.open(QIODevice::WriteOnly));
  // The literal is split because a hex escape takes as many hex digits as follow: unsplit, the E
  // of ELF would become part of the escape.
  fake.write("\x7F" "ELF but not really");
  // Linux refuses to execute a file that is still open for writing, so closing it first makes the
  // bad content the reason for the failed start.
  fake.close();
  // The execute permission lets the file pass as an encoder that is present, so the failure comes
  // at the start of the process and not in the check before the run.
  fake.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
  m_settings.Options.OutputFormat = core::OutputFormatKind::AAC;
  m_settings.ProgramDir = folder;
  EXPECT_EQ(Run(), RunOutcome::DoneWithFailures);
  const auto warnings = Warnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].startsWith(core::Message(core::MessageId::CannotStartEncoding))) << warnings[0].toStdString();
  // No item succeeded, so no playlist may be created at all.
  EXPECT_FALSE(QFile::exists(m_out + "/Playlist.m3u"));
}

TEST_F(ConversionRunTest, AMissingEncoderStartsNothing) {
  AddWav("src/a.wav");
  m_settings.Options.OutputFormat = core::OutputFormatKind::MP3;
  // Both places are pointed at a folder that does not exist; with PATH left in place an installed
  // lame would be found.
  m_settings.ProgramDir = m_dir.filePath("nowhere");
  m_settings.SearchPath = m_dir.filePath("nowhere");
  const RunOutcome outcome = Run();
  EXPECT_EQ(outcome, RunOutcome::EncoderMissing);
  EXPECT_EQ(BatchExitCode(outcome), 4);
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Kind, core::MessageKind::Error);
  EXPECT_EQ(m_frontEnd.Messages[0].Text, core::Message(core::MessageId::EncoderMissingLame));
  EXPECT_EQ(m_frontEnd.ProgressShown, 0);
  // The encoder check has to come before the destination is created, so that a refused run leaves
  // nothing on disk.
  EXPECT_FALSE(QFileInfo::exists(m_out));
}

TEST_F(ConversionRunTest, WavNeedsNoEncoderAtAll) {
  AddWav("src/a.wav", 0.3);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.ProgramDir = m_dir.filePath("nowhere");
  m_settings.SearchPath.clear();
  EXPECT_EQ(Run(), RunOutcome::Done);
  EXPECT_EQ(Playlist(), "a.wav\r\n");
}

TEST_F(ConversionRunTest, AutonumerateNumbersByListPosition) {
  AddWav("src/a.wav", 0.3);
  AddWav("src/b.wav", 0.3);
  m_items[1].Tags.TrackNo = 9;
  m_settings.Options.OutputFormat = core::OutputFormatKind::AAC;
  m_settings.Autonumerate = true;
  EXPECT_EQ(Run(), RunOutcome::Done);
  for (const char* name : {"a.m4a", "b.m4a"}) {
    const QStringList args = testing::StandInArguments(m_out + "/" + name);
    const auto track = args.indexOf("--track");
    // Stops here if the option is missing: with an index of -1 the next line would compare the
    // program's path at position 0.
    ASSERT_GE(track, 0) << name;
    EXPECT_EQ(args.value(track + 1), name[0] == 'a' ? "1" : "2");
  }
}

// A Cancel during the analysis takes effect once the encoding of that item has begun.
TEST_F(ConversionRunTest, CancelDuringTheAnalysisInterruptsTheItem) {
  // Long enough for the analysis to report progress above zero before it ends, which is what
  // triggers the Cancel.
  AddWav("src/a.wav", 3.0);
  AddWav("src/b.wav", 0.3);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.NormalizeVolume = true;
  // Both back() calls need a recorded step and bar update, so this condition relies on being asked
  // only after progress has been reported.
  m_frontEnd.CancelWhen = [](const test::ScriptedFrontEnd& fe) {
    return fe.StepTexts.back() == "Analysing: a.wav" && fe.BarUpdates.back().File > 0;
  };
  EXPECT_EQ(Run(), RunOutcome::Interrupted);
  // The analysis went on to its end, the encoder was started and stopped at once.
  EXPECT_EQ(m_frontEnd.StepTexts.back(), "Encoding: a.wav");
  // The listing includes hidden files, so a partial output left behind would show up here too.
  EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden), QStringList{});
  EXPECT_FALSE(QFile::exists(m_out + "/Playlist.m3u"));
}

// A source that disappears while its volume is measured cannot be read a second time: the
// item is warned about and skipped, not listed with an empty output.
TEST_F(ConversionRunTest, ASourceDeletedDuringTheAnalysisIsWarnedAboutAndSkipped) {
  const auto a = AddWav("src/a.wav", 3.0);
  AddWav("src/b.wav", 0.3);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.NormalizeVolume = true;
  // The cancel hook serves as a way to act in the middle of the analysis: it deletes the source
  // and returns false, so the run is never cancelled. Later calls may try the deletion again,
  // which simply fails. The path is captured by value.
  m_frontEnd.CancelWhen = [path = a.FilePath](const test::ScriptedFrontEnd& fe) {
    if (fe.StepTexts.back() == "Analysing: a.wav" && fe.BarUpdates.back().File > 0) QFile::remove(path);
    return false;
  };
  EXPECT_EQ(Run(), RunOutcome::DoneWithFailures);
  EXPECT_EQ(Warnings(), std::vector<QString>{core::Message(core::MessageId::CannotOpenFile).arg(a.FilePath)});
  EXPECT_EQ(Playlist(), "b.wav\r\n");
}

TEST_F(ConversionRunTest, AnEmptyOrUnusableDestinationStartsNothing) {
  AddWav("src/a.wav");
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.DestFolders.clear();
  RunOutcome outcome = Run();
  EXPECT_EQ(outcome, RunOutcome::DestinationUnusable);
  EXPECT_EQ(BatchExitCode(outcome), 2);
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Text, core::Message(core::MessageId::CannotCreateDestination).arg(QString()));

  // A folder cannot be created below a regular file, whatever the user's permissions, so this
  // destination fails on every machine.
  m_settings.Options.DestFolders = {m_items[0].FilePath + "/below-a-file"};
  EXPECT_EQ(Run(), RunOutcome::DestinationUnusable);
  EXPECT_EQ(m_frontEnd.ProgressShown, 0);
}

// Skipping is not a failure, so the outcome is Done, but with no entry to write the run must not
// replace the older playlist with an empty one.
TEST_F(ConversionRunTest, EverySkippedItemLeavesAnOlderPlaylistUntouched) {
  AddWav("src/a.wav", 0.5);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.OverwritingOption = core::OverwriteMode::Skip;
  ASSERT_TRUE(QDir().mkpath(m_out));
  for (const char* name : {"/a.wav", "/Playlist.m3u"}) {
    QFile f(m_out + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old");
  }
  EXPECT_EQ(Run(), RunOutcome::Done);
  EXPECT_EQ(ReadAll(m_out + "/a.wav"), "old");
  EXPECT_EQ(Playlist(), "old");
}

TEST_F(ConversionRunTest, ProgressFollowsTheNormalisingHalves) {
  AddWav("src/a.wav", 1.0);
  AddWav("src/b.wav", 1.0);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.NormalizeVolume = true;
  EXPECT_EQ(Run(), RunOutcome::Done);
  const auto& texts = m_frontEnd.StepTexts;
  // Normalising reads each item twice, and an item's analysis and encoding follow each other
  // before the next item begins.
  EXPECT_EQ(texts, (std::vector<QString>{"Analysing: a.wav", "Encoding: a.wav", "Analysing: b.wav",
                                         "Encoding: b.wav"}));
  std::vector<int> overall;
  // With two items each takes 50 points of the overall bar, split evenly between analysis and
  // encoding: 0 to 25 and 25 to 50 for a.wav, then 50 to 75 and 75 to 100 for b.wav.
  for (const auto& bars : m_frontEnd.BarUpdates) {
    EXPECT_GE(bars.File, 0);
    EXPECT_LE(bars.File, 100);
    overall.push_back(bars.Overall);
  }
  EXPECT_TRUE(std::is_sorted(overall.begin(), overall.end()));
  // The first item's analysis ends at a quarter, its encoding at half.
  EXPECT_NE(std::find(overall.begin(), overall.end(), 25), overall.end());
  EXPECT_NE(std::find(overall.begin(), overall.end(), 50), overall.end());
  EXPECT_EQ(overall.back(), 100);
  EXPECT_EQ(m_frontEnd.TaskbarValues.back(), 100);
  // The taskbar follows the overall bar.
  std::vector<int> taskbar(m_frontEnd.TaskbarValues.begin(), m_frontEnd.TaskbarValues.end());
  // Comparing the whole lists demands one taskbar value for each bar update, in the same order,
  // not just the same end value.
  EXPECT_EQ(taskbar, overall);
}

TEST_F(ConversionRunTest, NormalisingBringsThePeakToFullScale) {
  AddWav("src/quiet.wav", 1.0, 2, 0.25);
  // The tempo change sends the sound through the time-stretcher, so the peak is checked on what
  // comes out of it. From an amplitude of 0.25, full scale means a gain of about 4.
  m_items[0].TempoScaling = 10;
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.NormalizeVolume = true;
  EXPECT_EQ(Run(), RunOutcome::Done);
  EXPECT_GE(testing::SoxPeak(m_out + "/quiet.wav"), 0.995);
}

// Through the time-stretcher into the WAV file, the speaker positions stay the source's.
TEST_F(ConversionRunTest, WavOutputKeepsTheSourcesSurroundLayout) {
  core::AudioFileItem item = AddWav("src/surround.wav", 0.5, 6);
  // ffmpeg overwrites the WAV just made with one marked as 5.1. The queued item still describes
  // it: six channels, half a second, and 44100 Hz, the default rate of ffmpeg's sine source.
  ASSERT_EQ(testing::RunTool("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=0.5", "-af",
                               "aformat=channel_layouts=5.1", item.FilePath})
                .ExitCode,
            0);
  m_items[0].TempoScaling = 10;
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  EXPECT_EQ(Run(), RunOutcome::Done);
  const auto probed = testing::RunTool("ffprobe", {"-v", "error", "-show_entries", "stream=channels,channel_layout", "-of",
                                          "compact=p=0", m_out + "/surround.wav"});
  EXPECT_EQ(probed.Output.trimmed().toStdString(), "channels=6|channel_layout=5.1");
}

// A peak of zero has no gain that would bring it to full scale. The samples must stay exactly zero
// and the length unchanged.
TEST_F(ConversionRunTest, SilenceIsLeftUnscaled) {
  AddWav("src/silent.wav", 0.5, 1, 0.0);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.NormalizeVolume = true;
  EXPECT_EQ(Run(), RunOutcome::Done);
  const auto decoded = Decode(m_out + "/silent.wav");
  EXPECT_NEAR(decoded.Seconds(), 0.5, 0.005);
  EXPECT_EQ(audio::testing::PeakOf(decoded.Samples), 0);
}

TEST_F(ConversionRunTest, TheSourceIsNeverOverwrittenByItsOwnOutput) {
  const auto a = AddWav("src/a.wav", 0.5);
  const QByteArray before = ReadAll(a.FilePath);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  // The destination is the source's own folder, so a WAV output named after a.wav would land on
  // the source itself.
  m_settings.Options.DestFolders = {m_dir.filePath("src")};
  for (const core::OverwriteMode mode : {core::OverwriteMode::Replace, core::OverwriteMode::Rename}) {
    m_settings.Options.OverwritingOption = mode;
    EXPECT_EQ(Run(), RunOutcome::Done);
    EXPECT_EQ(ReadAll(a.FilePath), before);
  }
  // Two runs give one warning in total: Rename finds a free name, a(1).wav, while Replace has none
  // to turn to. Both runs still end as Done, so the refused output is not counted as a failure.
  EXPECT_EQ(Warnings(), std::vector<QString>{core::Message(core::MessageId::OutputIsSource).arg(a.FilePath)});
  EXPECT_TRUE(QFile::exists(m_dir.filePath("src/a(1).wav")));
}

// Tags as the user gave them reach the real encoders' files as exactly those texts.
struct TagCase {
  const char* label;
  core::OutputFormatKind format;
  const char* extension;
};
// GoogleTest finds this by argument-dependent lookup and prints the label; without it a failing
// case would show the struct's raw bytes.
void PrintTo(const TagCase& c, std::ostream* os) { *os << c.label; }

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ConversionRunTest.
class TagTransportTest : public ConversionRunTest, public ::testing::WithParamInterface<TagCase> {};

TEST_P(TagTransportTest, ArriveUnchanged) {
  auto item = AddWav("src/a.wav", 0.5);
  core::TTags& tags = m_items[0].Tags;
  // Each text would change if the arguments were joined into one line and split again or given to
  // a shell: a leading dash reads as an option, $( ) runs a command, and a final backslash escapes
  // the closing quote. The album would add a second -o, the artist tests non-ASCII letters, and
  // the comment a line break.
  tags.Title = "-\"Quoted\" $(touch pwned) title\\";
  tags.Artist = "Björk";
  tags.Album = "x\" -o \"/tmp/evil";
  tags.Comment = "line one\nline two";
  tags.Year = 1997;
  tags.TrackNo = 4;
  m_settings.Options.OutputFormat = GetParam().format;
  EXPECT_EQ(Run(), RunOutcome::Done);
  const QString output = m_out + "/a" + GetParam().extension;
  EXPECT_TRUE(Warnings().empty());
  if (GetParam().format == core::OutputFormatKind::AAC) {
    // The whole list is compared, so a new or moved encoder option has to be updated here. The
    // encoder is told to write under the partial name, not a.m4a, and the closing "-" stands for
    // audio read from standard input.
    EXPECT_EQ(testing::StandInArguments(output),
              (QStringList{QDir(VT_FAAC_STANDIN_DIR).filePath("faac"), "-q", "100", "-w", "-s", "--track",
                           "4", "--title", tags.Title, "--artist", tags.Artist, "--album", tags.Album,
                           "--year", "1997", "--comment", tags.Comment, "-o", PartialFileName("a.m4a"), "-"}));
  } else {
    const auto probed = testing::ProbeTags(output);
    EXPECT_EQ(probed.value("title"), tags.Title);
    EXPECT_EQ(probed.value("artist"), tags.Artist);
    EXPECT_EQ(probed.value("album"), tags.Album);
    EXPECT_EQ(GetParam().format == core::OutputFormatKind::MP3 ? testing::Id3v2Comment(output) : probed.value("comment"), tags.Comment);
  }
  EXPECT_NEAR(Decode(output).Seconds(), 0.5, 0.01);
  // Nothing ran and nothing was written beside the output.
  EXPECT_FALSE(QFile::exists(m_out + "/pwned"));
  EXPECT_FALSE(QFile::exists("/tmp/evil"));
  QStringList expected{"Playlist.m3u", "a" + QString::fromLatin1(GetParam().extension)};
  if (GetParam().format == core::OutputFormatKind::AAC) expected << "a.m4a.args";
  expected.sort();
  EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name), expected);
}

INSTANTIATE_TEST_SUITE_P(Encoders, TagTransportTest,
                         ::testing::Values(TagCase{"Lame", core::OutputFormatKind::MP3, ".mp3"}, TagCase{"OggEnc", core::OutputFormatKind::OGG, ".ogg"},
                                           TagCase{"FaacStandIn", core::OutputFormatKind::AAC, ".m4a"}),
                         test::LabelOf());

}  // namespace
}  // namespace vt::conversion

namespace vt::conversion {
namespace {

// Speed values and formats: the output's length and tone follow from the input's.
struct SpeedCase {
  // Tempo and rate are changes in percent and pitch is in semitones, with 0 meaning unchanged. The
  // extension includes its dot because it is appended directly to the output's base name.
  const char* label;
  core::OutputFormatKind format;
  const char* extension;
  int channels;
  double tempo;
  double pitch;
  double rate;
  bool mono;
};
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.label; }

class SpeedTest : public ConversionRunTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTest, LengthAndPitchFollowTheValues) {
  const SpeedCase& c = GetParam();
  AddWav("src/tone.wav", 3.0, c.channels);
  m_items[0].TempoScaling = c.tempo;
  m_items[0].PitchShifting = c.pitch;
  m_items[0].PlaybackRate = c.rate;
  m_settings.Options.OutputFormat = c.format;
  m_settings.Options.DownmixToMono = c.mono;
  ASSERT_EQ(Run(), RunOutcome::Done);
  EXPECT_TRUE(Warnings().empty());
  const auto out = Decode(m_out + "/tone" + c.extension);
  // Tempo and rate both shorten the output, pitch does not. For WavAllThree: 3.0 / 0.8 / 1.05 is
  // about 3.571 s.
  const double expectedSeconds = 3.0 / (1 + c.tempo / 100) / (1 + c.rate / 100);
  // Twelve semitones double the frequency, rate shifts the tone along with the speed, and tempo
  // leaves it alone. For WavAllThree: 440 * 2^(-2/12) * 1.05 is about 411.6 Hz.
  const double expectedHz = 440 * std::pow(2.0, c.pitch / 12) * (1 + c.rate / 100);
  EXPECT_NEAR(out.Seconds(), expectedSeconds, expectedSeconds * 0.005);
  // WAV carries no encoder delay: its length is exact to a few samples, tail included.
  if (c.format == core::OutputFormatKind::WAV) {
    // One millisecond is about 44 frames at 44100 Hz, far tighter than the half percent above,
    // which would let a lost tail of some 18 ms pass for WavAllThree.
    EXPECT_NEAR(out.Seconds(), expectedSeconds, 0.001);
  }
  // One percent is well below a semitone, which is about six percent, so a pitch value off by one
  // step is caught.
  EXPECT_NEAR(out.Frequency(), expectedHz, expectedHz * 0.01);
  // Mp3MonoOfMono asks for a downmix of a source that is already mono; it must pass through as one
  // channel.
  EXPECT_EQ(out.Channels, c.mono ? 1 : c.channels);
  std::printf("[ figures  ] %s: %.4f s (expected %.4f), %.2f Hz (expected %.2f)\n", c.label, out.Seconds(),
              expectedSeconds, out.Frequency(), expectedHz);
}

// The first three cases change one value each, so a failure points to tempo, pitch or rate;
// WavAllThree combines them with negative tempo and pitch. Mp3MonoOfMono slows the rate by a
// quarter: 3.0 / 0.75 = 4 s at 330 Hz.
INSTANTIATE_TEST_SUITE_P(
    Formats, SpeedTest,
    ::testing::Values(SpeedCase{"Mp3Tempo", core::OutputFormatKind::MP3, ".mp3", 2, 20, 0, 0, false},
                      SpeedCase{"OggPitch", core::OutputFormatKind::OGG, ".ogg", 1, 0, 3, 0, false},
                      SpeedCase{"M4aRate", core::OutputFormatKind::AAC, ".m4a", 2, 0, 0, 10, false},
                      SpeedCase{"WavAllThree", core::OutputFormatKind::WAV, ".wav", 2, -20, -2, 5, false},
                      SpeedCase{"WavMonoOfStereo", core::OutputFormatKind::WAV, ".wav", 2, 10, 0, 0, true},
                      SpeedCase{"Mp3MonoOfMono", core::OutputFormatKind::MP3, ".mp3", 1, 0, 0, -25, true}),
    test::LabelOf());

}  // namespace
}  // namespace vt::conversion
