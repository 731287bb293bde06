/*
 * Checks the reading of integers and decimals from text and the rounding of doubles to 64-bit
 * integers. Both parsers return an empty optional for text they reject, so the tables compare
 * whole optionals and a rejected text cannot pass for a 0. Rounding has no such failure result:
 * values out of range are clamped, and NaN gives 0.
 */
#include <gtest/gtest.h>

#include <limits>

#include "support/test_label.h"

#include "core/number_text.h"

using vt::core::ParseDecimal;
using vt::core::ParseInteger;

struct IntegerCase {
  const char* label;
  const char16_t* text;
  std::optional<std::int32_t> expected;
};
class ParseIntegerTest : public testing::TestWithParam<IntegerCase> {};
TEST_P(ParseIntegerTest, Reads) {
  EXPECT_EQ(ParseInteger(QStringView(GetParam().text)), GetParam().expected);
}
// Decimal text must fit a signed 32-bit integer, so 2147483648 is rejected although -2147483648 is
// accepted. Hex text after 0x, 0X or $ is taken as a 32-bit pattern instead, so $FFFFFFFF gives
// -1, and only a value needing more than 32 bits, such as $100000000, is rejected. Blanks may lead
// but not trail, and digits outside ASCII do not count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIntegerTest,
    testing::Values(IntegerCase{"decimal", u"42", 42}, IntegerCase{"negative", u"-7", -7},
                    IntegerCase{"plus", u"+7", 7}, IntegerCase{"leading_blank", u"  5", 5},
                    IntegerCase{"trailing_blank", u"5 ", std::nullopt},
                    IntegerCase{"hex_0x", u"0x10", 16}, IntegerCase{"hex_0X", u"0X1f", 31},
                    IntegerCase{"hex_dollar", u"$FF", 255}, IntegerCase{"hex_pattern", u"$FFFFFFFF", -1},
                    IntegerCase{"hex_too_long", u"$100000000", std::nullopt},
                    IntegerCase{"max", u"2147483647", 2147483647},
                    IntegerCase{"overflow", u"2147483648", std::nullopt},
                    IntegerCase{"min", u"-2147483648", std::numeric_limits<std::int32_t>::min()},
                    IntegerCase{"word", u"yes", std::nullopt}, IntegerCase{"empty", u"", std::nullopt},
                    IntegerCase{"prefix_only", u"0x", std::nullopt},
                    IntegerCase{"arabic_digits", u"\u0663", std::nullopt},
                    IntegerCase{"date", u"2004-05-01", std::nullopt}),
    vt::test::LabelOf());

struct DecimalCase {
  const char* label;
  const char16_t* text;
  // The only character accepted as the decimal separator; a point is rejected when this is a
  // comma, and the reverse.
  char16_t separator;
  std::optional<double> expected;
};
class ParseDecimalTest : public testing::TestWithParam<DecimalCase> {};
TEST_P(ParseDecimalTest, Reads) {
  EXPECT_EQ(ParseDecimal(QStringView(GetParam().text), QChar(GetParam().separator)), GetParam().expected);
}
// Unlike ParseInteger, blanks are accepted on both sides. "12,5" read with a point is rejected as
// a whole, not cut short to 12, and 1e400 is rejected because it exceeds the range of a double.
// The expected values are exactly representable in binary, so comparing them with plain equality
// is sound.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDecimalTest,
    testing::Values(DecimalCase{"point", u"12.5", u'.', 12.5}, DecimalCase{"comma", u"12,5", u',', 12.5},
                    DecimalCase{"other_separator", u"12,5", u'.', std::nullopt},
                    DecimalCase{"point_under_comma", u"12.5", u',', std::nullopt},
                    DecimalCase{"negative", u"-20", u'.', -20}, DecimalCase{"exponent", u"1.5e2", u'.', 150},
                    DecimalCase{"bare_exponent", u"1e", u'.', std::nullopt},
                    DecimalCase{"leading_separator", u".5", u'.', 0.5},
                    DecimalCase{"only_separator", u".", u'.', std::nullopt},
                    DecimalCase{"two_separators", u"1.2.3", u'.', std::nullopt},
                    DecimalCase{"blanks", u" 3 ", u'.', 3}, DecimalCase{"infinity", u"inf", u'.', std::nullopt},
                    DecimalCase{"huge", u"1e400", u'.', std::nullopt},
                    DecimalCase{"empty", u"", u'.', std::nullopt}),
    vt::test::LabelOf());

// 59.5 and 60.5 both give 60, where rounding halves up would give 60 and 61.
TEST(RoundHalfEven, HalvesGoToEven) {
  EXPECT_EQ(vt::core::RoundHalfEven(59.5), 60);
  EXPECT_EQ(vt::core::RoundHalfEven(60.5), 60);
  EXPECT_EQ(vt::core::RoundHalfEven(220.5), 220);
  EXPECT_EQ(vt::core::RoundHalfEven(-2.5), -2);
  EXPECT_EQ(vt::core::RoundHalfEven(60.2), 60);
}

// Only an exact half is drawn to the even side: 2.5 gives 2, but 2.5001 gives 3.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbourOnBothSides) {
  EXPECT_EQ(vt::core::RoundHalfEven(0.5), 0);
  EXPECT_EQ(vt::core::RoundHalfEven(1.5), 2);
  EXPECT_EQ(vt::core::RoundHalfEven(2.5), 2);
  EXPECT_EQ(vt::core::RoundHalfEven(-0.5), 0);
  EXPECT_EQ(vt::core::RoundHalfEven(-1.5), -2);
  EXPECT_EQ(vt::core::RoundHalfEven(2.4999), 2);
  EXPECT_EQ(vt::core::RoundHalfEven(2.5001), 3);
}

// Converting a double outside the range of int64 is undefined in C++, as it is for NaN, so these
// inputs need fixed results. The last value is an ordinary half, checking that a larger negative
// number still goes to its even neighbour.
TEST(RoundHalfEven, SaturatesBeyondTheIntegerRange) {
  EXPECT_EQ(vt::core::RoundHalfEven(1e300), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(vt::core::RoundHalfEven(-1e300), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(vt::core::RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
  EXPECT_EQ(vt::core::RoundHalfEven(-4630.5), -4630);
}
