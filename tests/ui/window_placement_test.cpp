// Where the Replace question goes beside the progress window: apart from it and on the screen.
#include <gtest/gtest.h>

#include "ui/window_placement.h"

namespace {

struct PlaceCase {
  const char* label;
  QRect keep;
  QSize size;
  QPoint expected;
};
class PlaceApartTest : public testing::TestWithParam<PlaceCase> {};

const QRect kScreen(0, 0, 1280, 1000);

TEST_P(PlaceApartTest, LeavesTheOtherWindowInViewOnTheScreen) {
  const QPoint at = vt::ui::PlaceApart(GetParam().keep, GetParam().size, kScreen);
  EXPECT_EQ(at, GetParam().expected) << at.x() << "," << at.y();
  const QRect placed(at, GetParam().size);
  EXPECT_TRUE(kScreen.contains(placed));
  if (GetParam().label != std::string("screen_too_small")) {
    EXPECT_FALSE(placed.intersects(GetParam().keep));
  }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceApartTest,
    testing::Values(
        // Centred under it, 8 px apart.
        PlaceCase{"below", QRect(500, 400, 300, 150), QSize(340, 160), QPoint(479, 558)},
        // No room below: above it.
        PlaceCase{"above", QRect(500, 800, 300, 150), QSize(340, 160), QPoint(479, 632)},
        // A tall question on a window in the middle: beside it, on the right.
        PlaceCase{"right", QRect(400, 300, 300, 400), QSize(340, 400), QPoint(708, 299)},
        PlaceCase{"left", QRect(900, 300, 300, 400), QSize(340, 400), QPoint(552, 299)},
        // Pulled inside the screen at its left edge.
        PlaceCase{"kept_on_screen", QRect(0, 400, 200, 150), QSize(340, 160), QPoint(0, 558)},
        // Nowhere apart: below, pulled on the screen.
        PlaceCase{"screen_too_small", QRect(0, 0, 1280, 1000), QSize(340, 160), QPoint(469, 840)}),
    [](const testing::TestParamInfo<PlaceCase>& param) { return std::string(param.param.label); });

}  // namespace
