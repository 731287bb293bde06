// A conversion as a job on its worker thread, seen from the front end's thread: that thread's
// event loop keeps turning, every message, question and progress value arrives there in the
// run's order, Cancel and the destruction of a running job stop the worker, a failed check
// starts nothing.
#include "conversion/conversion_job.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <memory>

#include "conversion_fixtures.h"
#include "core/message_table.h"
#include "support/loop_stall_meter.h"
#include "support/stall_bound.h"
#include "support/scripted_front_end.h"
#include "tests/support/core_application.h"

namespace vt::conversion {
namespace {

using testing::ReadAll;

class ConversionJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    (void)vt::test::EnsureCoreApplication();
    ASSERT_TRUE(m_dir.isValid());
    m_out = m_dir.filePath("out");
    m_settings.Options.DestFolders = {m_out};
    m_settings.Options.OpenDestFolder = false;
    m_settings.CommandLineRun = true;
    m_settings.ProgramDir = VT_FAAC_STANDIN_DIR;
    m_settings.SearchPath = qEnvironmentVariable("PATH");
  }

  core::AudioFileItem AddWav(const QString& relative, double seconds) {
    const QString path = m_dir.filePath(relative);
    EXPECT_TRUE(testing::MakeSineWav(path, seconds, 2, 440, 0.5));
    core::AudioFileItem item;
    item.FilePath = path;
    item.FileDir = path.left(path.lastIndexOf(u'/') + 1);
    item.FileName = path.mid(path.lastIndexOf(u'/') + 1);
    item.SampleRate = 44100;
    item.Channels = 2;
    item.Duration = std::uint32_t(std::lround(seconds));
    m_items.push_back(item);
    return item;
  }

  void WriteExisting(const QString& name, const QByteArray& bytes = "old") {
    ASSERT_TRUE(QDir().mkpath(m_out));
    QFile f(m_out + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  std::unique_ptr<ConversionJob> MakeJob() {
    return std::make_unique<ConversionJob>(m_items, m_settings, m_frontEnd, m_frontEnd);
  }

  // Starts the job and turns this thread's event loop until Finished (or a generous timeout).
  std::optional<RunOutcome> RunToEnd(ConversionJob& job) {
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

  bool AllOnThisThread() const {
    return std::all_of(m_frontEnd.Threads.begin(), m_frontEnd.Threads.end(),
                       [](QThread* t) { return t == QThread::currentThread(); });
  }

  QTemporaryDir m_dir;
  QString m_out;
  RunSettings m_settings;
  test::ScriptedFrontEnd m_frontEnd;
  std::vector<core::AudioFileItem> m_items;
};

// The event loop measures the gaps between its own timer ticks while three files are converted
// on the worker, one of them after the overwrite question has been answered here. Time the
// thread spent runnable but waiting for a processor is the loaded machine's, not the program's;
// a virtual machine's host can take the processor away unseen as well, so a stall must show in
// each of up to three runs to count (a stall of the design shows in every run).
TEST_F(ConversionJobTest, TheFrontEndThreadNeverStallsDuringARun) {
  AddWav("src/a.wav", 6.0);
  AddWav("src/b.wav", 6.0);
  AddWav("src/c.wav", 6.0);
  m_items[1].TempoScaling = 25;
  m_settings.Options.OutputFormat = core::OutputFormatKind::MP3;
  m_settings.Options.NormalizeVolume = true;
  m_settings.CommandLineRun = false;

  double longestStallMs = 0;
  for (int attempt = 1; attempt <= 3; ++attempt) {
    QDir(m_out).removeRecursively();
    WriteExisting("b.mp3");
    m_frontEnd = {};
    m_frontEnd.Answers = {core::TReplaceAction::raReplace};

    auto job = MakeJob();
    test::LoopStallMeter meter(5);
    meter.Start();
    const auto outcome = RunToEnd(*job);
    meter.Stop();

    ASSERT_EQ(outcome, RunOutcome::Done);
    longestStallMs = meter.LongestStallMs();
    std::printf("[ figures  ] run %d: %.0f ms, %d ticks of 5 ms, longest gap %.1f ms, longest stall %.1f ms\n",
                attempt, meter.ElapsedMs(), meter.Ticks(), meter.LongestGapMs(), longestStallMs);
    EXPECT_GT(meter.Ticks(), 10);  // the loop turned while the worker converted
    EXPECT_EQ(m_frontEnd.Questions, std::vector<QString>{m_out + "/b.mp3"});
    EXPECT_EQ(ReadAll(m_out + "/Playlist.m3u"), "a.mp3\r\nb.mp3\r\nc.mp3\r\n");
    EXPECT_NEAR(testing::Decode(m_out + "/b.mp3").Seconds(), 6.0 / 1.25, 0.05);
    EXPECT_TRUE(AllOnThisThread());
    // The outcome message comes last, after the display has closed.
    ASSERT_GE(m_frontEnd.Events.size(), 2u);
    EXPECT_EQ(m_frontEnd.Events.back(), "Information: " + core::Message(core::MessageId::ConversionDone));
    EXPECT_EQ(m_frontEnd.Events[m_frontEnd.Events.size() - 2], "Closed");
    if (longestStallMs < test::kLoopStallBoundMs) break;
  }
  EXPECT_LT(longestStallMs, test::kLoopStallBoundMs);
}

// Warnings, questions and steps arrive in the run's order, as they would on one thread.
TEST_F(ConversionJobTest, MessagesQuestionsAndProgressArriveInTheRunsOrder) {
  AddWav("src/a.wav", 0.5);
  const auto b = AddWav("src/b.wav", 0.5);
  AddWav("src/c.wav", 0.5);
  AddWav("src/d.wav", 0.5);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  ASSERT_TRUE(QFile::remove(b.FilePath));
  WriteExisting("c.wav");
  m_frontEnd.Answers = {core::TReplaceAction::raRename};

  auto job = MakeJob();
  ASSERT_EQ(RunToEnd(*job), RunOutcome::DoneWithFailures);
  EXPECT_EQ(m_frontEnd.Events,
            (std::vector<QString>{"Step: Encoding: a.wav", "Step: Encoding: b.wav",
                                  "Warning: " + core::Message(core::MessageId::CannotOpenFile).arg(b.FilePath),
                                  "Step: Encoding: c.wav", "Ask: " + m_out + "/c.wav", "Step: Encoding: d.wav",
                                  "Closed"}));
  EXPECT_EQ(ReadAll(m_out + "/Playlist.m3u"), "a.wav\r\nc(1).wav\r\nd.wav\r\n");
  EXPECT_EQ(job->State().PlaylistEntries, (QStringList{"a.wav", "c(1).wav", "d.wav"}));
  EXPECT_TRUE(AllOnThisThread());
  // Every value the display got is whole and in order: the bars never run backwards.
  const auto& values = m_frontEnd.Values;
  ASSERT_FALSE(values.empty());
  EXPECT_TRUE(values.front().Shown);
  EXPECT_FALSE(values.back().Shown);
  EXPECT_EQ(values.back().OverallValue, 100);
  EXPECT_TRUE(std::is_sorted(values.begin(), values.end(),
                             [](const auto& l, const auto& r) { return l.OverallValue < r.OverallValue; }));
  EXPECT_EQ(m_frontEnd.ProgressShown, 1);
  EXPECT_EQ(m_frontEnd.ProgressClosed, 1);
}

TEST_F(ConversionJobTest, CancelFromTheFrontEndThreadStopsTheRunBetweenBlocks) {
  AddWav("src/a.wav", 1.0);
  AddWav("src/b.wav", 120.0);
  AddWav("src/c.wav", 1.0);
  // Long enough to be still at work when the Cancel comes, on a machine however loaded.
  m_items[1].TempoScaling = 10;
  m_items[1].PitchShifting = 2;
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  m_settings.Options.OpenDestFolder = true;
  auto job = MakeJob();
  m_frontEnd.CancelWhen = [&job](const test::ScriptedFrontEnd& fe) {
    if (fe.StepTexts.back() == "Encoding: b.wav" && fe.BarUpdates.back().File > 0) job->Cancel();
    return false;
  };
  const auto outcome = RunToEnd(*job);
  ASSERT_EQ(outcome, RunOutcome::Interrupted);
  EXPECT_EQ(BatchExitCode(*outcome), 1);
  EXPECT_EQ(job->Outcome(), RunOutcome::Interrupted);
  EXPECT_FALSE(job->IsRunning());
  EXPECT_EQ(ReadAll(m_out + "/Playlist.m3u"), "a.wav\r\n");
  // The cancelled item leaves nothing: neither its final name nor the hidden file it was written into.
  EXPECT_EQ(QDir(m_out).entryList(QDir::Files | QDir::Hidden, QDir::Name), (QStringList{"Playlist.m3u", "a.wav"}));
  EXPECT_FALSE(QFile::exists(m_out + "/c.wav"));
  EXPECT_EQ(FolderToOpen(job->Settings().Options, *outcome), m_out);
  EXPECT_EQ(m_frontEnd.ProgressClosed, 1);
}

// The window may go while its question is open: the job answers Cancel itself, the worker
// ends, and the existing file is left as it was.
TEST_F(ConversionJobTest, DestroyingAJobWhileItsQuestionIsOpenEndsItsWorker) {
  AddWav("src/a.wav", 0.5);
  AddWav("src/b.wav", 0.5);
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  WriteExisting("a.wav", "keep");
  auto job = MakeJob();
  bool destroyed = false;
  m_frontEnd.Answers = {core::TReplaceAction::raReplace};
  m_frontEnd.WhileAsking = [&] {
    job.reset();
    destroyed = true;
  };
  QEventLoop loop;
  ASSERT_TRUE(job->Start());
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (destroyed) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  ASSERT_TRUE(destroyed);
  EXPECT_EQ(ReadAll(m_out + "/a.wav"), "keep");
  EXPECT_FALSE(QFile::exists(m_out + "/b.wav"));
  EXPECT_EQ(m_frontEnd.ProgressClosed, 1);  // the open display was closed
}

TEST_F(ConversionJobTest, DestroyingARunningJobStopsItsWorker) {
  AddWav("src/a.wav", 120.0);
  m_items[0].TempoScaling = 10;  // slow enough to be still at work, on a machine however loaded
  m_items[0].PitchShifting = 2;
  m_settings.Options.OutputFormat = core::OutputFormatKind::WAV;
  auto job = MakeJob();
  ASSERT_TRUE(job->Start());
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (!m_frontEnd.BarUpdates.empty() && m_frontEnd.BarUpdates.back().File > 0) loop.quit();
  });
  poll.start(2);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  QElapsedTimer clock;
  clock.start();
  job.reset();
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_LT(testing::Decode(m_out + "/a.wav").Seconds(), 100.0);
  EXPECT_EQ(m_frontEnd.ProgressShown, 1);
  EXPECT_EQ(m_frontEnd.ProgressClosed, 1);
  EXPECT_FALSE(QFile::exists(m_out + "/Playlist.m3u"));
}

TEST_F(ConversionJobTest, AFailedCheckStartsNoWorkerAndNoFinished) {
  AddWav("src/a.wav", 0.2);
  m_settings.Options.OutputFormat = core::OutputFormatKind::MP3;
  m_settings.ProgramDir = m_dir.filePath("nowhere");
  m_settings.SearchPath = m_dir.filePath("nowhere");
  auto job = MakeJob();
  bool finished = false;
  QObject::connect(job.get(), &ConversionJob::Finished, [&] { finished = true; });
  EXPECT_FALSE(job->Start());
  QCoreApplication::processEvents();
  EXPECT_FALSE(finished);
  EXPECT_FALSE(job->IsRunning());
  EXPECT_EQ(job->Outcome(), RunOutcome::EncoderMissing);
  EXPECT_EQ(m_frontEnd.Events,
            std::vector<QString>{"Error: " + core::Message(core::MessageId::EncoderMissingLame)});
  EXPECT_EQ(m_frontEnd.ProgressShown, 0);
  EXPECT_FALSE(job->Start());  // a job runs once
}

}  // namespace
}  // namespace vt::conversion
