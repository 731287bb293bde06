// The list view's cell texts and the clock form.
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"
#include "tests/support/test_label.h"

#include "core/list_column_texts.h"
#include "core/file_name_bytes.h"

using namespace vt::core;

namespace {

struct ClockCase {
  const char* label;
  // 64 bits wide, so that the largest 32-bit unsigned duration, 4294967295, fits without turning
  // negative.
  std::int64_t seconds;
  const char* text;
};

class SecondsToTimeTextTest : public testing::TestWithParam<ClockCase> {};

TEST_P(SecondsToTimeTextTest, Writes) {
  EXPECT_EQ(SecondsToTimeText(GetParam().seconds), QString::fromUtf8(GetParam().text));
}

// Minutes and seconds are written even when zero, hours and days only once they are reached. The
// leading field is unpadded and the later ones have two digits: 90061 = 86400 + 3600 + 60 + 1
// gives 1:01:01:01.
INSTANTIATE_TEST_SUITE_P(Cases, SecondsToTimeTextTest, testing::Values(
    ClockCase{"zero", 0, "0:00"}, ClockCase{"five", 5, "0:05"}, ClockCase{"under_a_minute", 59, "0:59"},
    ClockCase{"minutes", 225, "3:45"}, ClockCase{"under_an_hour", 3599, "59:59"},
    ClockCase{"hour", 3600, "1:00:00"}, ClockCase{"hour_minute_second", 3723, "1:02:03"},
    ClockCase{"under_a_day", 86399, "23:59:59"}, ClockCase{"day", 86400, "1:00:00:00"},
    ClockCase{"day_hour_minute_second", 90061, "1:01:01:01"},
    ClockCase{"many_days", 11 * 86400 + 5, "11:00:00:05"},
    ClockCase{"largest_duration", 4294967295, "49710:06:28:15"}),
    vt::test::LabelOf());

// Sets only the fields that FactsText shows; duration is in seconds and bitrate in bits per
// second. The speed fields keep their defaults, which the ColumnText test below relies on for its
// "orig" parts.
AudioFileItem Facts(std::uint32_t duration, std::uint32_t bitrate, std::uint32_t rate, std::uint32_t channels) {
  AudioFileItem item;
  item.Duration = duration;
  item.Bitrate = bitrate;
  item.SampleRate = rate;
  item.Channels = channels;
  return item;
}

struct FactsCase {
  const char* label;
  AudioFileItem item;
  const char* text;
};

class FactsTextTest : public testing::TestWithParam<FactsCase> {};

TEST_P(FactsTextTest, Writes) { EXPECT_EQ(FactsText(GetParam().item), QString::fromUtf8(GetParam().text)); }

// The bitrate is divided by 1000 and rounded with halves going to even: 127500 is 127.5 and gives
// 128, while 126500 is 126.5 and gives 126. One, two, six and eight channels have their own
// wording; the other counts tested, 0 and 4, are written as numbers.
INSTANTIATE_TEST_SUITE_P(Cases, FactsTextTest, testing::Values(
    FactsCase{"stereo", Facts(225, 128000, 44100, 2), "3:45, 128 kbps, 44100 Hz, Stereo"},
    FactsCase{"five_one", Facts(3723, 448000, 48000, 6), "1:02:03, 448 kbps, 48000 Hz, 5.1 channels"},
    FactsCase{"seven_one", Facts(1, 0, 96000, 8), "0:01, 0 kbps, 96000 Hz, 7.1 channels"},
    FactsCase{"mono", Facts(0, 64000, 8000, 1), "0:00, 64 kbps, 8000 Hz, Mono"},
    FactsCase{"four_channels", Facts(0, 64000, 8000, 4), "0:00, 64 kbps, 8000 Hz, 4 channels"},
    FactsCase{"no_channels", Facts(0, 64000, 8000, 0), "0:00, 64 kbps, 8000 Hz, 0 channels"},
    FactsCase{"half_up_to_even", Facts(0, 127500, 8000, 1), "0:00, 128 kbps, 8000 Hz, Mono"},
    FactsCase{"half_down_to_even", Facts(0, 126500, 8000, 1), "0:00, 126 kbps, 8000 Hz, Mono"},
    FactsCase{"cd", Facts(0, 1411200, 44100, 2), "0:00, 1411 kbps, 44100 Hz, Stereo"}),
    vt::test::LabelOf());

// Sets the three speed changes, where 0 stands for unchanged and is written as "orig".
AudioFileItem Speeds(double tempo, double pitch, double rate) {
  AudioFileItem item;
  item.TempoScaling = tempo;
  item.PitchShifting = pitch;
  item.PlaybackRate = rate;
  return item;
}

struct SpeedCase {
  const char* label;
  AudioFileItem item;
  // Decimal separator for the pitch, the one value written with a fraction. It is widened through
  // QLatin1Char, so it has to be a Latin-1 character.
  char separator;
  const char* text;
};

class SpeedTextTest : public testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedTextTest, Writes) {
  EXPECT_EQ(SpeedText(GetParam().item, QLatin1Char(GetParam().separator)), QString::fromUtf8(GetParam().text));
}

// "orig" needs a value of exactly 0, and the plus sign depends on the value before rounding: a
// tempo of 0.4 gives "+0%", not "orig", while a rate of -0.4 gives "0%" without a sign.
// Percentages that end in a half go to the even neighbour, so 1.5 gives +2 and 2.5 gives +2 as
// well. Pitch keeps one decimal, so 3.26 with a comma gives "+3,3 st". Values beyond the 64-bit
// integer range stop at its limits instead of overflowing.
INSTANTIATE_TEST_SUITE_P(Cases, SpeedTextTest, testing::Values(
    SpeedCase{"new_item", Speeds(0, 0, 0), '.', "T: orig, P(K): orig, PR: orig"},
    SpeedCase{"mixed", Speeds(20, -1.5, 0), '.', "T: +20%, P(K): -1.5 st, PR: orig"},
    SpeedCase{"rate_rounds_toward_zero", Speeds(0, 0, -1.4), '.', "T: orig, P(K): orig, PR: -1%"},
    SpeedCase{"small_positive_tempo", Speeds(0.4, 0, 0), '.', "T: +0%, P(K): orig, PR: orig"},
    SpeedCase{"half_to_even_zero", Speeds(0.5, 0, 0), '.', "T: +0%, P(K): orig, PR: orig"},
    SpeedCase{"half_to_even_two", Speeds(1.5, 0, 2.5), '.', "T: +2%, P(K): orig, PR: +2%"},
    SpeedCase{"negative_half", Speeds(-2.5, 0, -0.4), '.', "T: -2%, P(K): orig, PR: 0%"},
    SpeedCase{"pitch_one_decimal", Speeds(0, 12, 0), '.', "T: orig, P(K): +12.0 st, PR: orig"},
    SpeedCase{"tiny_pitch", Speeds(0, 0.04, 0), '.', "T: orig, P(K): +0.0 st, PR: orig"},
    SpeedCase{"locale_comma", Speeds(-50, 3.26, 100), ',', "T: -50%, P(K): +3,3 st, PR: +100%"},
    SpeedCase{"huge_values_clamp", Speeds(1e300, 0, -1e300), '.',
              "T: +9223372036854775807%, P(K): orig, PR: -9223372036854775808%"}),
    vt::test::LabelOf());

TEST(ColumnText, FourColumnsAndTheirHeaders) {
  AudioFileItem item = Facts(59, 128000, 44100, 2);
  item.FileName = QStringLiteral("a.mp3");
  item.FileDir = QStringLiteral("/m/sub/");
  item.PitchShifting = 1.5;
  // The comma passed to all four columns shows up as a decimal separator in column 2 alone, as
  // "+1,5 st"; the commas between the parts are fixed text.
  const QStringList texts{ColumnText(item, 0, u','), ColumnText(item, 1, u','), ColumnText(item, 2, u','),
                          ColumnText(item, 3, u',')};
  // The parentheses around the list are needed because the macro would otherwise split its braces
  // at the commas into extra arguments.
  EXPECT_EQ(texts, (QStringList{QStringLiteral("a.mp3"), QStringLiteral("0:59, 128 kbps, 44100 Hz, Stereo"),
                                QStringLiteral("T: orig, P(K): +1,5 st, PR: orig"), QStringLiteral("/m/sub/")}));
  // An index just past either end gives an empty text, so a caller gets a blank cell rather than a
  // failure.
  EXPECT_TRUE(ColumnText(item, 4, u'.').isEmpty());
  EXPECT_TRUE(ColumnText(item, -1, u'.').isEmpty());
  const QStringList headers{ColumnHeaderText(0), ColumnHeaderText(1), ColumnHeaderText(2), ColumnHeaderText(3)};
  EXPECT_EQ(headers, (QStringList{QStringLiteral("File Name"), QStringLiteral("Params"),
                                  QStringLiteral("Change Speed to"), QStringLiteral("Directory")}));
  EXPECT_TRUE(ColumnHeaderText(4).isEmpty());
}

// In the input, \xE9 is a single raw byte that is not valid UTF-8 at that place. In the expected
// text the doubled backslash makes it four visible characters: a backslash, an x and two hex
// digits. Both the name and the folder column must show this form.
TEST(ColumnText, NamesWithBytesThatAreNotUtf8ShowThemEscaped) {
  AudioFileItem item;
  item.FileName = DecodeFileName("Caf\xE9.wav");
  item.FileDir = DecodeFileName("/m/d\xE9j\xE0/");
  EXPECT_EQ(ColumnText(item, 0, u'.'), QStringLiteral("Caf\\xE9.wav"));
  EXPECT_EQ(ColumnText(item, 3, u'.'), QStringLiteral("/m/d\\xE9j\\xE0/"));
}

}  // namespace
