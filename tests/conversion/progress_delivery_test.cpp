// How progress travels from a run to the display: the reporter hands on only values that show
// something new, and the relay delivers them on the front end's thread at a human rate, with
// messages in their place among them and the last value never lost.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "conversion/front_end_relay.h"
#include "conversion/item_progress.h"
#include "conversion/progress_reporter.h"
#include "tests/support/core_application.h"
#include "tests/support/test_label.h"

namespace vt::conversion {
namespace {

// Everything delivered, in order: "P<file value>" for a progress value, the text of a message,
// "call" for a posted call.
class Recorder final : public core::FrontEnd, public core::ProgressObserver {
 public:
  void ShowMessage(core::MessageKind /*kind*/, const QString& text) override { Log.push_back(text); }
  void ProgressChanged(const core::RunProgress& progress) override {
    Log.push_back(QStringLiteral("P%1").arg(progress.FileValue));
    Values.push_back(progress);
  }

  std::vector<QString> Log;
  std::vector<core::RunProgress> Values;
};

struct ReporterCase {
  const char* label;
  int index;
  int count;
  bool normalizing;
};

class ReporterBurstTest : public testing::TestWithParam<ReporterCase> {};

// 10 000 blocks of one file: the bars move by whole percents, so a hundred or two values go out,
// each showing something the one before did not, and the last ones are the full bars and the
// closing.
TEST_P(ReporterBurstTest, HandsOnOnlyWhatShowsSomethingNew) {
  const ReporterCase& c = GetParam();
  Recorder recorder;
  ProgressReporter reporter(recorder);
  reporter.Open();
  SequentialItemProgress item(reporter, c.index, c.count, c.normalizing, QStringLiteral("a.wav"));
  item.BeginPhase(ItemPhase::Encoding, c.normalizing);
  constexpr int kPositions = 10000;
  for (int i = 0; i <= kPositions; ++i) item.SetPosition(100.0 * i / kPositions);
  reporter.Finish();
  reporter.Close();

  const auto& values = recorder.Values;
  // Open, the step, each whole percent of either bar, closed.
  EXPECT_LE(values.size(), 1u + 1u + 2u * 100u + 1u);
  for (std::size_t i = 1; i < values.size(); ++i) EXPECT_NE(values[i], values[i - 1]) << "value " << i;
  ASSERT_GE(values.size(), 2u);
  EXPECT_EQ(values[values.size() - 2].FileValue, 100);
  EXPECT_EQ(values[values.size() - 2].OverallValue, 100);
  EXPECT_TRUE(values[values.size() - 2].Shown);
  EXPECT_FALSE(values.back().Shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReporterBurstTest,
                         testing::Values(ReporterCase{"OneOfOne", 0, 1, false},
                                         ReporterCase{"LastOfThree", 2, 3, false},
                                         ReporterCase{"SecondOfTwoNormalising", 1, 2, true}),
                         vt::test::LabelOf());

struct RelayCase {
  const char* label;
  std::chrono::milliseconds pause;  // hours: progress goes only at once or with a message
  int positions;
  int messageEvery;  // a message after every this many values; 0 for none
  bool endWithCall;  // the worker posts a call at the end, as a job does
};

class RelayBurstTest : public testing::TestWithParam<RelayCase> {};

// A worker gives distinct values as fast as it can, the front end's thread turns its event loop
// meanwhile. Progress is delivered at most once per pause, besides the values that go right
// before a message or call; each message comes right after the value given before it; the
// last value always arrives.
TEST_P(RelayBurstTest, DeliversFewValuesInOrderAndTheLastOne) {
  const RelayCase& c = GetParam();
  vt::test::EnsureCoreApplication();
  Recorder recorder;
  auto relay = std::make_shared<FrontEndRelay>(recorder, recorder, c.pause);
  std::atomic<bool> workerDone = false;
  int messages = 0;

  QElapsedTimer clock;
  clock.start();
  std::thread worker([&] {
    core::RunProgress value;
    value.Shown = true;
    value.Step = 1;
    for (int i = 1; i <= c.positions; ++i) {
      value.FileValue = i;
      relay->ProgressChanged(value);
      if (c.messageEvery > 0 && i % c.messageEvery == 0) {
        relay->ShowMessage(core::MessageKind::Information, QStringLiteral("after %1").arg(i));
        ++messages;
      }
    }
    if (c.endWithCall) relay->Post([&recorder] { recorder.Log.push_back(QStringLiteral("call")); });
    workerDone = true;
  });

  const auto arrived = [&] {
    if (!workerDone || recorder.Values.empty() || recorder.Values.back().FileValue != c.positions) return false;
    return !c.endWithCall || recorder.Log.back() == QStringLiteral("call");
  };
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (arrived()) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  loop.exec();
  const double elapsedMs = double(clock.elapsed());
  worker.join();
  (void)relay->Close();

  ASSERT_TRUE(arrived()) << "the last value or the call did not arrive";
  const auto& log = recorder.Log;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (!log[i].startsWith(u"after ")) continue;
    ASSERT_GT(i, 0u);
    EXPECT_EQ(log[i - 1], u'P' + log[i].mid(6)) << "message " << log[i].toStdString();
  }
  const auto& values = recorder.Values;
  for (std::size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1].FileValue, values[i].FileValue);
  // A coarse timer may end a pause a little early.
  const double pauses = elapsedMs / (0.9 * double(c.pause.count()));
  EXPECT_LE(double(values.size()), 1.0 + messages + (c.endWithCall ? 1 : 0) + pauses)
      << values.size() << " values in " << elapsedMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelayBurstTest,
    testing::Values(RelayCase{"BurstThenCall", std::chrono::hours(1), 10000, 0, true},
                    RelayCase{"BurstAloneEndsWithItsLastValue", FrontEndRelay::kProgressPause, 10000, 0, false},
                    RelayCase{"MessagesAmongTheValues", std::chrono::hours(1), 10000, 1000, true},
                    RelayCase{"MessagesAmongTheValuesAtTheUsualPause", FrontEndRelay::kProgressPause, 10000, 500,
                              false}),
    vt::test::LabelOf());

}  // namespace
}  // namespace vt::conversion
