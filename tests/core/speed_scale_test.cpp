/*
 * Pins down the arithmetic between slider positions, speed values and the texts shown for them, on
 * the tempo, pitch and rate scales. One table goes from a position to its value and caption, a
 * second from a value to the position it lands on, and a round-trip test ties the two directions
 * together. The last table covers typed text, which is read as a value and separately judged as
 * acceptable input so far.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <ostream>

#include "support/test_label.h"

#include "core/speed_scale.h"

namespace vt::core {
namespace {

struct PositionCase {
  const char* label;
  SpeedScale scale;
  int position;
  // The value before the caption rounds it: rate position 48 stands for -2.8 but reads -3%.
  double value;
  const char16_t* caption;
};
class PositionToValueTest : public testing::TestWithParam<PositionCase> {};
TEST_P(PositionToValueTest, GivesValueAndCaption) {
  const PositionCase& c = GetParam();
  EXPECT_NEAR(PositionToValue(c.scale, c.position), c.value, 1e-9);
  EXPECT_EQ(SpeedCaption(c.scale, c.position, u'.'), QString::fromUtf16(c.caption));
}
// The halves of a scale may have different step sizes. Tempo has 50 positions on each side of the
// centre but runs from -50 to +100, so a position is worth 1 below and 2 above: 70 gives (70 - 50)
// * 2 = 40. Rate has 1.4 below and 4 above, so 75 gives 100. Pitch moves by 0.5 on both sides.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionToValueTest,
    testing::Values(
        PositionCase{"tempo_centre", kTempoScale, 50, 0, u"Tempo Scaling: original"},
        PositionCase{"tempo_one_up", kTempoScale, 51, 2, u"Tempo Scaling: +2%"},
        PositionCase{"tempo_one_down", kTempoScale, 49, -1, u"Tempo Scaling: -1%"},
        PositionCase{"tempo_min", kTempoScale, 0, -50, u"Tempo Scaling: -50%"},
        PositionCase{"tempo_max", kTempoScale, 100, 100, u"Tempo Scaling: +100%"},
        PositionCase{"tempo_70", kTempoScale, 70, 40, u"Tempo Scaling: +40%"},
        PositionCase{"tempo_43", kTempoScale, 43, -7, u"Tempo Scaling: -7%"},
        PositionCase{"pitch_centre", kPitchScale, 20, 0, u"Pitch (key) Shifting: original"},
        PositionCase{"pitch_one_up", kPitchScale, 21, 0.5, u"Pitch (key) Shifting: +0.5 semitones (st)"},
        PositionCase{"pitch_min", kPitchScale, 0, -10, u"Pitch (key) Shifting: -10.0 semitones (st)"},
        PositionCase{"pitch_max", kPitchScale, 40, 10, u"Pitch (key) Shifting: +10.0 semitones (st)"},
        PositionCase{"pitch_15", kPitchScale, 15, -2.5, u"Pitch (key) Shifting: -2.5 semitones (st)"},
        PositionCase{"rate_centre", kRateScale, 50, 0, u"Playback Rate: original"},
        PositionCase{"rate_one_down", kRateScale, 49, -1.4, u"Playback Rate: -1%"},
        PositionCase{"rate_48", kRateScale, 48, -2.8, u"Playback Rate: -3%"},
        PositionCase{"rate_min", kRateScale, 0, -70, u"Playback Rate: -70%"},
        PositionCase{"rate_max", kRateScale, 100, 200, u"Playback Rate: +200%"},
        PositionCase{"rate_75", kRateScale, 75, 100, u"Playback Rate: +100%"}),
    vt::test::LabelOf());

struct ValueCase {
  const char* label;
  SpeedScale scale;
  double value;
  int position;
  const char16_t* caption;  // of the position the value lands on
};
class ValueToPositionTest : public testing::TestWithParam<ValueCase> {};
TEST_P(ValueToPositionTest, LandsOnPosition) {
  const ValueCase& c = GetParam();
  const int position = ValueToPosition(c.scale, c.value);
  EXPECT_EQ(position, c.position);
  EXPECT_EQ(SpeedCaption(c.scale, position, u'.'), QString::fromUtf16(c.caption));
}
// The value is divided by the step size of its own half, and halves round to the even position.
// Tempo -1.5 gives 48.5 and lands on 48; rate 6 gives 50 + 6 / 4 = 51.5 and lands on 52, whose
// caption is +8%. Values outside the scale stop at its ends. For 1e300 that limit has to apply
// before the conversion to int, which is undefined for a double that does not fit. NaN lands on
// the centre.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueToPositionTest,
    testing::Values(
        ValueCase{"tempo_zero", kTempoScale, 0, 50, u"Tempo Scaling: original"},
        // 50.5 rounds to the even 50: a stored +1 % shows as unchanged.
        ValueCase{"tempo_plus_one_on_centre", kTempoScale, 1, 50, u"Tempo Scaling: original"},
        ValueCase{"tempo_plus_three", kTempoScale, 3, 52, u"Tempo Scaling: +4%"},
        ValueCase{"tempo_150_clamped", kTempoScale, 150, 100, u"Tempo Scaling: +100%"},
        ValueCase{"tempo_minus_80_clamped", kTempoScale, -80, 0, u"Tempo Scaling: -50%"},
        ValueCase{"tempo_huge", kTempoScale, 1e300, 100, u"Tempo Scaling: +100%"},
        ValueCase{"tempo_huge_negative", kTempoScale, -1e300, 0, u"Tempo Scaling: -50%"},
        ValueCase{"tempo_nan", kTempoScale, std::numeric_limits<double>::quiet_NaN(), 50,
                  u"Tempo Scaling: original"},
        ValueCase{"tempo_minus_half", kTempoScale, -0.5, 50, u"Tempo Scaling: original"},
        ValueCase{"tempo_minus_one_and_half", kTempoScale, -1.5, 48, u"Tempo Scaling: -2%"},
        ValueCase{"pitch_quarter", kPitchScale, 0.25, 20, u"Pitch (key) Shifting: original"},
        ValueCase{"pitch_three_quarters", kPitchScale, 0.75, 22, u"Pitch (key) Shifting: +1.0 semitones (st)"},
        ValueCase{"pitch_twelve_clamped", kPitchScale, 12, 40, u"Pitch (key) Shifting: +10.0 semitones (st)"},
        ValueCase{"rate_minus_1_4", kRateScale, -1.4, 49, u"Playback Rate: -1%"},
        ValueCase{"rate_minus_0_7", kRateScale, -0.7, 50, u"Playback Rate: original"},
        ValueCase{"rate_plus_2", kRateScale, 2, 50, u"Playback Rate: original"},
        ValueCase{"rate_plus_6", kRateScale, 6, 52, u"Playback Rate: +8%"},
        ValueCase{"rate_minus_21", kRateScale, -21, 35, u"Playback Rate: -21%"},
        ValueCase{"rate_300_clamped", kRateScale, 300, 100, u"Playback Rate: +200%"}),
    vt::test::LabelOf());

// Every position survives the round trip value and back, so a loaded item never moves a
// slider the user has set.
TEST(SpeedScaleTest, EveryPositionRoundTrips) {
  // Values such as -1.4 have no exact binary form, so the way back depends on rounding to the
  // nearest position and not on cutting off. The message prints the kind as a number, together
  // with the position.
  for (const SpeedScale& scale : {kTempoScale, kPitchScale, kRateScale}) {
    for (int p = scale.Min; p <= scale.Max; ++p) {
      EXPECT_EQ(ValueToPosition(scale, PositionToValue(scale, p)), p) << int(scale.Kind) << " " << p;
    }
  }
}

TEST(SpeedScaleTest, CentresAreMidpoints) {
  // The centre is the position whose value is 0, even where the values at the two ends are not
  // symmetric.
  EXPECT_EQ(kTempoScale.Centre(), 50);
  EXPECT_EQ(kPitchScale.Centre(), 20);
  EXPECT_EQ(kRateScale.Centre(), 50);
}

TEST(SpeedScaleTest, PitchUsesTheGivenDecimalSeparator) {
  EXPECT_EQ(SpeedCaption(kPitchScale, 15, u','), QStringLiteral("Pitch (key) Shifting: -2,5 semitones (st)"));
  // SpeedValueText takes a value, whereas SpeedCaption above takes a position. A pitch keeps its
  // one decimal even when it is whole.
  EXPECT_EQ(SpeedValueText(kPitchScale, 3, u','), QStringLiteral("+3,0 semitones (st)"));
  // Whole percentages have no separator to localise.
  EXPECT_EQ(SpeedCaption(kRateScale, 49, u','), QStringLiteral("Playback Rate: -1%"));
}

TEST(SpeedScaleTest, ValueTextRoundsHalvesToEven) {
  // These halves are exact in binary, so the rounding rule alone decides: 2.5 goes down to 2, 1.5
  // up to 2. The value need not belong to a slider position; tempo 1.5 lies between two of them.
  EXPECT_EQ(SpeedValueText(kRateScale, 2.5, u'.'), QStringLiteral("+2%"));
  EXPECT_EQ(SpeedValueText(kRateScale, -3.5, u'.'), QStringLiteral("-4%"));
  EXPECT_EQ(SpeedValueText(kTempoScale, 1.5, u'.'), QStringLiteral("+2%"));
}


struct ParseCase {
  const char* label;
  SpeedKind kind;
  const char16_t* text;
  // The tempo that a typed BPM figure is measured against; empty when it is not known.
  std::optional<double> bpm;
  std::optional<double> value;
  bool partial;
};
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.label; }
class ParseSpeedValueTest : public testing::TestWithParam<ParseCase> {};
TEST_P(ParseSpeedValueTest, ReadsTheTypedValue) {
  const ParseCase& c = GetParam();
  const QString text = QString::fromUtf16(c.text);
  const std::optional<double> value = ParseSpeedValue(c.kind, text, c.bpm);
  // Fatal on a mismatch, because the comparison below reads both optionals once the first one
  // holds a value.
  ASSERT_EQ(value.has_value(), c.value.has_value());
  if (value) {
    EXPECT_NEAR(*value, *c.value, 1e-9);
  }
  // This check gets no BPM, so it judges the text alone. "96 BPM" stays acceptable for tempo even
  // when no value can be worked out from it.
  EXPECT_EQ(IsPartialSpeedValue(c.kind, text), c.partial);
}
// A BPM figure becomes a percentage of change: 96 against 120 is 96 / 120 - 1 = -20%, and 150
// against 100 is +50%. Pitch refuses both BPM and percent, even as partial input. A lone sign, an
// empty field or an unfinished unit gives no value yet but must not be refused, or the user could
// not type on.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseSpeedValueTest,
    testing::Values(
        ParseCase{"plain", SpeedKind::Tempo, u"12", std::nullopt, 12, true},
        ParseCase{"signed_with_unit", SpeedKind::Tempo, u" -3.5 % ", std::nullopt, -3.5, true},
        ParseCase{"comma", SpeedKind::Pitch, u"1,5 st", std::nullopt, 1.5, true},
        ParseCase{"semitones_spelt_out", SpeedKind::Pitch, u"-2 Semitones", std::nullopt, -2, true},
        ParseCase{"leading_point", SpeedKind::Rate, u".5", std::nullopt, 0.5, true},
        ParseCase{"bpm_slower", SpeedKind::Tempo, u"96 BPM", 120.0, -20, true},
        ParseCase{"bpm_faster", SpeedKind::Tempo, u"150bpm", 100.0, 50, true},
        ParseCase{"bpm_unknown", SpeedKind::Tempo, u"96 BPM", std::nullopt, std::nullopt, true},
        ParseCase{"bpm_zero", SpeedKind::Tempo, u"0 BPM", 120.0, std::nullopt, true},
        ParseCase{"bpm_for_pitch", SpeedKind::Pitch, u"96 BPM", 120.0, std::nullopt, false},
        ParseCase{"percent_for_pitch", SpeedKind::Pitch, u"5 %", std::nullopt, std::nullopt, false},
        ParseCase{"unit_being_typed", SpeedKind::Tempo, u"96 b", 120.0, std::nullopt, true},
        ParseCase{"sign_only", SpeedKind::Tempo, u"-", std::nullopt, std::nullopt, true},
        ParseCase{"empty", SpeedKind::Rate, u"", std::nullopt, std::nullopt, true},
        ParseCase{"letters", SpeedKind::Rate, u"fast", std::nullopt, std::nullopt, false},
        ParseCase{"two_points", SpeedKind::Rate, u"1.2.3", std::nullopt, std::nullopt, false}),
    vt::test::LabelOf{});

}  // namespace
}  // namespace vt::core
