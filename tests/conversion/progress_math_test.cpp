#include "conversion/progress_math.h"

#include <gtest/gtest.h>

namespace vt::conversion {
namespace {

TEST(OverallBar, FollowsTheTableOfMoments) {
  // Two items with normalising: a quarter when the first analysis ends, half when it is encoded.
  EXPECT_EQ(OverallAtItemStart(0, 2), 0);
  EXPECT_EQ(OverallDuringAnalysis(0, 2, 100), 25);
  EXPECT_EQ(OverallAfterAnalysis(0, 2), 25);
  EXPECT_EQ(OverallDuringEncoding(0, 2, 100, true), 50);
  EXPECT_EQ(OverallAtItemStart(1, 2), 50);
  EXPECT_EQ(OverallDuringEncoding(1, 2, 100, true), 100);
  // Without normalising the item's share is filled by encoding alone.
  EXPECT_EQ(OverallDuringEncoding(0, 3, 50, false), 17);
  EXPECT_EQ(OverallDuringEncoding(2, 3, 100, false), 100);
  EXPECT_EQ(OverallAtItemStart(1, 3), 33);
  EXPECT_EQ(OverallAfterAnalysis(1, 3), 50);
  // 12.5 rounds to the even 12.
  EXPECT_EQ(OverallDuringEncoding(0, 4, 50, false), 12);
}

TEST(FilePercentage, IsZeroForAnEmptyStream) {
  EXPECT_DOUBLE_EQ(FilePercentage(1, 4), 25.0);
  EXPECT_DOUBLE_EQ(FilePercentage(0, 0), 0.0);
}

}  // namespace
}  // namespace vt::conversion
