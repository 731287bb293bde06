// How many files a run converts at once: the ConversionJobs setting as the preferences file or
// the command line give it (0 = one per core, at most kMaxConversionJobs), bounded by the
// number of items.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <cstddef>
#include <limits>

#include "app/command_line.h"
#include "conversion/parallel_items.h"
#include "core/preferences.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/test_label.h"

namespace vt::conversion {
namespace {

constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();  // as the run asks
constexpr int kPerCore = -1;  // expected: one per core, bounded by the items

// Turns an expected value into a concrete count for the machine the test runs on. With eight
// cores, kPerCore and 2 items give 2, and kPerCore and kUnbounded give 8. No case pairs kPerCore
// with zero items, for which this would return 0.
int Expected(int expected, std::size_t count) {
  if (expected != kPerCore) return expected;
  // The minimum is taken in std::size_t because kUnbounded does not fit an int; the result is at
  // most the core count, so the cast back is exact. The lower bound of 1 comes before the
  // conversion to unsigned, where a negative value would turn into a huge one.
  return int(std::min<std::size_t>(std::size_t(std::max(1, QThread::idealThreadCount())), count));
}

struct CountCase {
  const char* label;
  int setting;
  std::size_t items;
  // Either the exact number of jobs or kPerCore, which Expected resolves when the test runs.
  int expected;
};

class EffectiveJobsTest : public testing::TestWithParam<CountCase> {};

TEST_P(EffectiveJobsTest, FollowsTheSettingWithinTheItems) {
  const CountCase& c = GetParam();
  EXPECT_EQ(EffectiveJobs(c.setting, c.items), Expected(c.expected, c.items));
}

// ZeroWithOneItem can state a plain 1, as one item bounds every core count to 1. NoItemsStillOne
// fixes the lower end: a setting of 4 bounded by no items would be 0, yet one job has to remain.
INSTANTIATE_TEST_SUITE_P(
    Cases, EffectiveJobsTest,
    testing::Values(CountCase{"ZeroIsOnePerCore", 0, kUnbounded, kPerCore},
                    CountCase{"ZeroBoundByTwoItems", 0, 2, kPerCore}, CountCase{"ZeroWithOneItem", 0, 1, 1},
                    CountCase{"NegativeIsOnePerCore", -3, kUnbounded, kPerCore},
                    CountCase{"OneAtATime", 1, 5, 1}, CountCase{"SettingWithinTheItems", 3, 10, 3},
                    CountCase{"SettingAboveTheItems", 8, 2, 2}, CountCase{"SettingEqualToTheItems", 4, 4, 4},
                    CountCase{"NoItemsStillOne", 4, 0, 1},
                    CountCase{"TheMaximum", core::kMaxConversionJobs, kUnbounded, core::kMaxConversionJobs},
                    CountCase{"TheMaximumBoundByTheItems", core::kMaxConversionJobs, 7, 7}),
    vt::test::LabelOf());

enum class Source { PreferencesFile, CommandLine };

struct SettingCase {
  const char* label;
  Source source;
  const char* text;  // the preferences line or the switch
  int setting;       // ConversionJobs afterwards (a refused value leaves the default, 0)
  bool refused;      // a refused switch is reported; a file's value is taken or left quietly
  int workers;       // the run's workers; kPerCore: one per core
};

class JobsSettingTest : public testing::TestWithParam<SettingCase> {};

TEST_P(JobsSettingTest, ReadsTheSettingWithinItsBoundAndTheRunFollowsIt) {
  const SettingCase& c = GetParam();
  // Starts from the defaults, so after a refused switch the check below sees the untouched default
  // of ConversionJobs.
  core::Preferences prefs;
  test::ScriptedFrontEnd frontEnd;
  if (c.source == Source::PreferencesFile) {
    // The folder is deleted at the end of this branch, so the preferences have to be loaded inside
    // it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velotool.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("[Preferences]\r\n") + c.text + "\r\n");
    // Closing flushes the buffered bytes; LoadPreferences opens the same path on its own and could
    // otherwise find an empty file.
    file.close();
    prefs = core::LoadPreferences(path);
  } else {
    (void)app::ParseCommandLine({QString::fromLatin1(c.text)}, QStringLiteral("/"), u'.', prefs, frontEnd);
    // Only the number of messages is compared, not their text.
    EXPECT_EQ(frontEnd.Messages.size(), c.refused ? 1u : 0u);
  }
  EXPECT_EQ(prefs.ConversionJobs, c.setting);
  // Takes the value just read through to the worker count, so both halves are tested as one chain:
  // 1025 is refused, the setting stays 0, and the run gets one worker per core.
  EXPECT_EQ(EffectiveJobs(prefs.ConversionJobs, kUnbounded), Expected(c.workers, kUnbounded));
}

// 1024 and 1025 sit on either side of the bound for both sources. A value past it is dropped
// rather than clamped: 1025 leaves 0, not 1024.
INSTANTIATE_TEST_SUITE_P(
    Cases, JobsSettingTest,
    testing::Values(SettingCase{"FileZero", Source::PreferencesFile, "ConversionJobs=0", 0, false, kPerCore},
                    SettingCase{"FileOne", Source::PreferencesFile, "ConversionJobs=1", 1, false, 1},
                    SettingCase{"FileSome", Source::PreferencesFile, "ConversionJobs=6", 6, false, 6},
                    SettingCase{"FileTheMaximum", Source::PreferencesFile, "ConversionJobs=1024", 1024, false, 1024},
                    SettingCase{"FilePastTheMaximum", Source::PreferencesFile, "ConversionJobs=1025", 0, true, kPerCore},
                    SettingCase{"FileNegative", Source::PreferencesFile, "ConversionJobs=-2", 0, true, kPerCore},
                    SettingCase{"FileWord", Source::PreferencesFile, "ConversionJobs=many", 0, true, kPerCore},
                    SettingCase{"SwitchZero", Source::CommandLine, "-jobs=0", 0, false, kPerCore},
                    SettingCase{"SwitchSome", Source::CommandLine, "-jobs=3", 3, false, 3},
                    SettingCase{"SwitchTheMaximum", Source::CommandLine, "-jobs=1024", 1024, false, 1024},
                    SettingCase{"SwitchPastTheMaximum", Source::CommandLine, "-jobs=1025", 0, true, kPerCore},
                    SettingCase{"SwitchNegative", Source::CommandLine, "-jobs=-1", 0, true, kPerCore}),
    vt::test::LabelOf());

}  // namespace
}  // namespace vt::conversion
