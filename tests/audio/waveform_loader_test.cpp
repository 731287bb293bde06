// The waveform loader hands over the overview of the newest file asked for only: a result of an
// older request, still being read or already on its way to the GUI thread, is dropped.
#include "audio/waveform_loader.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QTemporaryDir>

#include <functional>
#include <vector>

#include "tests/audio/audio_fixtures.h"
#include "tests/audio/preview_fixtures.h"
#include "tests/support/test_label.h"

namespace vt::audio {
namespace {

// Runs a call once, when the first queued call reaches the watched object, just before it is
// delivered: the result of the work that posted it is then on its way, and what the call does
// comes after it.
class BeforeFirstQueuedCall : public QObject {
 public:
  BeforeFirstQueuedCall(QObject* watched, std::function<void()> call) : m_call(std::move(call)) {
    watched->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MetaCall && m_call) {
      Seen = true;
      std::exchange(m_call, nullptr)();
    }
    return QObject::eventFilter(watched, event);
  }
  bool Seen = false;

 private:
  std::function<void()> m_call;
};

enum class Later {
  AtOnce,              // the later requests follow the first at once, while it is read
  AfterTheFirstResult  // they come once the first one's result is queued for the GUI thread
};

struct LoaderCase {
  const char* label;
  std::vector<double> seconds;  // the files asked for, in order; 0: an empty path (cancel only)
  Later later;
  int delivered;  // the request whose overview arrives; -1: none
};

class WaveformLoaderTest : public ::testing::TestWithParam<LoaderCase> {
 protected:
  static void SetUpTestSuite() { testing::EnsureCoreApplication(); }
};

TEST_P(WaveformLoaderTest, DeliversOnlyTheNewestRequest) {
  const LoaderCase& c = GetParam();
  QTemporaryDir dir;
  QStringList paths;
  for (std::size_t i = 0; i < c.seconds.size(); ++i) {
    if (c.seconds[i] == 0) {
      paths.append(QString());
      continue;
    }
    paths.append(dir.filePath(QStringLiteral("tone%1.wav").arg(i)));
    ASSERT_TRUE(testing::WriteTestWav(paths.back(), 22050, 1, testing::Sine(330, c.seconds[i], 22050, 1)));
  }

  WaveformLoader loader(64);
  struct Delivery {
    QString Path;
    std::size_t Columns;
    double Seconds;
  };
  std::vector<Delivery> ready;
  QObject::connect(&loader, &WaveformLoader::Ready, [&](const QString& path, const std::vector<core::PeakRange>& columns, double seconds) {
    ready.push_back({path, columns.size(), seconds});
  });
  const auto loadTheRest = [&] {
    for (qsizetype i = 1; i < paths.size(); ++i) loader.Load(paths[i]);
  };
  BeforeFirstQueuedCall hook(&loader, c.later == Later::AfterTheFirstResult ? loadTheRest : std::function<void()>());
  loader.Load(paths[0]);
  if (c.later == Later::AtOnce) loadTheRest();

  if (c.delivered >= 0) {
    ASSERT_TRUE(testing::WaitWithEvents([&] { return !ready.empty(); })) << "nothing was delivered";
  } else if (c.later == Later::AfterTheFirstResult) {
    // The first result has reached the GUI thread and the later requests have joined every
    // thread: nothing else can come.
    ASSERT_TRUE(testing::WaitWithEvents([&] { return hook.Seen; }));
  } else {
    // The cancel has joined the thread: whatever it posted is queued here by now.
    QCoreApplication::sendPostedEvents();
  }
  if (c.later == Later::AfterTheFirstResult) {
    EXPECT_TRUE(hook.Seen) << "no result came before the later requests";
  }

  if (c.delivered < 0) {
    EXPECT_TRUE(ready.empty()) << "delivered " << ready.front().Path.toStdString();
  } else {
    ASSERT_EQ(ready.size(), 1u) << "the first came from " << ready.front().Path.toStdString();
    EXPECT_EQ(ready[0].Path, paths[c.delivered]);
    EXPECT_EQ(ready[0].Columns, 64u);
    EXPECT_NEAR(ready[0].Seconds, c.seconds[std::size_t(c.delivered)], 0.01);
  }
  EXPECT_FALSE(loader.IsLoading());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveformLoaderTest,
    ::testing::Values(LoaderCase{"OneRequest", {2.0}, Later::AtOnce, 0},
                    LoaderCase{"NewestOfThreeAtOnce", {6.0, 1.0, 3.0}, Later::AtOnce, 2},
                    LoaderCase{"ShorterAfterAQueuedResult", {3.0, 0.5}, Later::AfterTheFirstResult, 1},
                    LoaderCase{"LongerAfterAQueuedResult", {0.5, 4.0}, Later::AfterTheFirstResult, 1},
                    LoaderCase{"TwoMoreAfterAQueuedResult", {1.0, 2.0, 1.5}, Later::AfterTheFirstResult, 2},
                    LoaderCase{"CancelAfterAQueuedResult", {1.0, 0.0}, Later::AfterTheFirstResult, -1},
                    LoaderCase{"CancelAtOnce", {1.0, 0.0}, Later::AtOnce, -1}),
    vt::test::LabelOf());

}  // namespace
}  // namespace vt::audio
