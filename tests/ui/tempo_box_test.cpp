// The trainer's tempo field: percent always, beats per minute once the file's tempo is known,
// and the text it shows read back as the value it shows.
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

#include <optional>

#include "tests/support/test_label.h"
#include "ui/tempo_box.h"

namespace vt::ui::testing {
namespace {

// One typed text and the percent it must give; an empty bpm stands for a file whose tempo is not
// known.
struct TypedCase {
  const char* label;
  std::optional<double> bpm;
  const char* typed;
  double value;  // what the box takes; the value held before (0) for text that is none
};

class TempoBoxTyped : public ::testing::TestWithParam<TypedCase> {};

// Asks for the conversion directly, with no typing or focus involved. BPM text becomes a percent
// relative to the source's tempo: 96 at 120 is 96 / 120 - 1, so -20.
TEST_P(TempoBoxTyped, TakesPercentAndBpm) {
  const TypedCase& c = GetParam();
  TempoBox box;
  box.setLocale(QLocale::c());
  box.setRange(-95, 500);
  box.setDecimals(1);
  box.SetBpmSource([&c] { return c.bpm; });
  EXPECT_DOUBLE_EQ(box.valueFromText(QString::fromUtf8(c.typed)), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TempoBoxTyped,
    ::testing::Values(TypedCase{"percent", 120.0, "-10", -10}, TypedCase{"percent_with_sign", 120.0, "+25 %", 25},
                      TypedCase{"bpm_below", 120.0, "96 BPM", -20}, TypedCase{"bpm_lower_case", 120.0, "150 bpm", 25},
                      TypedCase{"shown_text_read_back", 120.0, "-20.0 % (96.0 BPM)", -20},
                      TypedCase{"beyond_the_range_is_held_at_its_end", 120.0, "9000", 500},
                      TypedCase{"bpm_without_a_tempo_is_none", std::nullopt, "96 BPM", 0},
                      TypedCase{"words_are_none", 120.0, "fast", 0}),
    test::LabelOf());

TEST(TempoBox, ShowsTheBpmOnlyWhenKnownAndAgainWhenItChanges) {
  std::optional<double> bpm;
  TempoBox box;
  box.setLocale(QLocale::c());
  box.setRange(-95, 500);
  box.setDecimals(1);
  box.setValue(-20);
  // Captured by reference, so the assignments below reach the box through its source.
  box.SetBpmSource([&bpm] { return bpm; });
  EXPECT_EQ(box.text(), QStringLiteral("-20.0 %"));
  bpm = 120;
  // Assigning the variable tells the box nothing; the new tempo shows once the text is rebuilt.
  box.RefreshText();
  // 120 * (1 - 0.20) = 96; at 100 the same percent gives 80.
  EXPECT_EQ(box.text(), QStringLiteral("-20.0 % (96.0 BPM)"));
  bpm = 100;
  box.RefreshText();
  EXPECT_EQ(box.text(), QStringLiteral("-20.0 % (80.0 BPM)"));
  // The percent is what the box holds, so a changed tempo alters only the text.
  EXPECT_DOUBLE_EQ(box.value(), -20);
}

TEST(TempoBox, RefusesTextThatCannotBecomeATempo) {
  TempoBox box;
  box.setRange(-95, 500);
  box.SetBpmSource([] { return std::optional<double>(120); });
  // Takes the text by value because validate wants a modifiable string and position.
  const auto state = [&box](QString text) {
    int pos = 0;
    return box.validate(text, pos);
  };
  EXPECT_EQ(state(QStringLiteral("96 BPM")), QValidator::Acceptable);
  // A beginning of "96 BPM": were it Invalid, the unit could not be typed letter by letter.
  EXPECT_EQ(state(QStringLiteral("96 b")), QValidator::Intermediate);
  EXPECT_EQ(state(QStringLiteral("-")), QValidator::Intermediate);
  EXPECT_EQ(state(QStringLiteral("fast")), QValidator::Invalid);
  EXPECT_EQ(state(QStringLiteral("9000")), QValidator::Intermediate);
}

}  // namespace
}  // namespace vt::ui::testing
