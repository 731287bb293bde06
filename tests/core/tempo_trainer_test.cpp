// The tempo trainer's schedule: the tempo of each pass from the start toward the target, one
// step after every N passes, a shorter last step landing on the target, staying there or
// starting over with Repeat; slowing down works as well as speeding up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tempo_trainer.h"

namespace vt::core {
namespace {

struct ScheduleCase {
  const char* Label;
  TrainerSettings Settings;
  std::vector<double> Tempos;  // of the passes 0, 1, 2, ...
};

class TrainerScheduleTest : public testing::TestWithParam<ScheduleCase> {};

TEST_P(TrainerScheduleTest, GivesEachPassItsTempo) {
  const ScheduleCase& c = GetParam();
  for (std::size_t pass = 0; pass < c.Tempos.size(); ++pass) {
    EXPECT_DOUBLE_EQ(TrainerTempoAt(c.Settings, (long long)pass), c.Tempos[pass]) << "pass " << pass;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Schedules, TrainerScheduleTest,
    testing::Values(
        ScheduleCase{"EveryPassUpToTheTarget", {true, -30, 10, 0, 1, false}, {-30, -20, -10, 0, 0, 0}},
        ScheduleCase{"EverySecondPass", {true, -20, 10, 0, 2, false}, {-20, -20, -10, -10, 0, 0, 0}},
        ScheduleCase{"ShorterLastStepLandsOnTarget", {true, -10, 4, 0, 1, false}, {-10, -6, -2, 0, 0}},
        ScheduleCase{"RepeatStartsOver", {true, -10, 5, 0, 1, true}, {-10, -5, 0, -10, -5, 0, -10}},
        ScheduleCase{"RepeatAfterNPassesAtTheTarget", {true, 0, 10, 10, 2, true}, {0, 0, 10, 10, 0, 0}},
        ScheduleCase{"SlowingDown", {true, 20, 15, -10, 1, false}, {20, 5, -10, -10}},
        ScheduleCase{"StartAtTargetStays", {true, 12, 5, 12, 1, true}, {12, 12, 12}},
        ScheduleCase{"NoStepStaysAtStart", {true, -40, 0, 0, 1, false}, {-40, -40, -40}},
        ScheduleCase{"NoPassesCountedBelowOne", {true, -30, 10, 0, 0, false}, {-30, -20, -10}}),
    [](const testing::TestParamInfo<ScheduleCase>& param) { return std::string(param.param.Label); });

TEST(TrainerLevelCountTest, CountsStartAndTarget) {
  struct Case {
    TrainerSettings Settings;
    int Levels;
  };
  const Case cases[] = {
      {{true, -30, 10, 0, 1, false}, 4},
      {{true, -10, 4, 0, 1, false}, 4},
      {{true, -10, 3.3333333333333335, 0, 1, false}, 4},  // a rounding remainder is no step
      {{true, 5, 5, 5, 1, false}, 1},
      {{true, 5, -1, 20, 1, false}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TrainerLevelCount(c.Settings), c.Levels) << c.Settings.StepPercent;
}

}  // namespace
}  // namespace vt::core
