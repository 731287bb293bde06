/*
 * Checks a result type that holds either a value or a failure with a reason. Small helper
 * functions return both outcomes the way ordinary code would, by plain return statements, and the
 * tests then look at them through the accessors. Covered are the default failure type, a custom
 * one with extra fields, move-only values and results without a value.
 */
#include <gtest/gtest.h>

#include <QString>

#include <memory>
#include <type_traits>

#include "core/result.h"

namespace vt::core {
namespace {

using namespace Qt::StringLiterals;

enum class Kind { Missing, Busy };
// A custom failure type for Result. Its Reason member is what Reason() of the result hands back,
// while the other two fields are reached through Error().
struct KindFailure {
  Kind Status = Kind::Missing;
  QString Reason;
  int Error = 0;
};

Result<int> Half(int n) {
  if (n % 2 != 0) return Failure{u"%1 is odd"_s.arg(n)};
  return n / 2;
}

Result<void> Check(bool good) {
  if (!good) return Failure{u"not good"_s};
  return {};
}

Result<std::unique_ptr<int>, KindFailure> Make(int n) {
  if (n < 0) return KindFailure{Kind::Busy, u"negative"_s, 16};
  return std::make_unique<int>(n);
}

// A kind-carrying failure of one result passed on as the failure of another.
Result<void, KindFailure> MakeAndDrop(int n) {
  // Returning the error object starts a new failed result of another value type, and all of its
  // fields go along; the pointer of a successful result is simply dropped.
  auto made = Make(n);
  if (!made) return made.Error();
  return {};
}

TEST(ResultTest, AValueIsOkAndHasNoReason) {
  const Result<int> half = Half(8);
  ASSERT_TRUE(half.Ok());
  EXPECT_TRUE(static_cast<bool>(half));
  EXPECT_EQ(half.Value(), 4);
  EXPECT_TRUE(half.Reason().isEmpty());
}

TEST(ResultTest, AFailureCarriesItsReason) {
  const Result<int> half = Half(7);
  EXPECT_FALSE(half.Ok());
  EXPECT_FALSE(static_cast<bool>(half));
  EXPECT_EQ(half.Reason(), u"7 is odd"_s);
  EXPECT_EQ(half.Error().Reason, u"7 is odd"_s);
  // Asking a failure for its value throws. The cast to void only discards the result of the call.
  EXPECT_ANY_THROW((void)half.Value());
}

TEST(ResultTest, AValueOfTheFailureTypeIsNotTakenForAFailure) {
  // A QString value and a reason are different things.
  const Result<QString> text = u"fine"_s;
  ASSERT_TRUE(text.Ok());
  EXPECT_EQ(text.Value(), u"fine"_s);
  EXPECT_TRUE(text.Reason().isEmpty());
}

TEST(ResultTest, MoveOnlyValuesAreHandedOn) {
  Result<std::unique_ptr<int>, KindFailure> made = Make(5);
  ASSERT_TRUE(made.Ok());
  EXPECT_EQ(*made.Value(), 5);
  // Calling Value() on an rvalue moves the pointer out, which is the only way to take a move-only
  // value from the result.
  std::unique_ptr<int> taken = std::move(made).Value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 5);
  static_assert(!std::is_copy_constructible_v<Result<std::unique_ptr<int>>>);
}

// Make(-1) fails with Busy, "negative" and 16. The same status and reason must still be there
// after MakeAndDrop has passed the failure on.
TEST(ResultTest, AFailureKeepsItsKindAndItsNumber) {
  const auto made = Make(-1);
  ASSERT_FALSE(made.Ok());
  EXPECT_EQ(made.Error().Status, Kind::Busy);
  EXPECT_EQ(made.Error().Error, 16);
  EXPECT_EQ(made.Reason(), u"negative"_s);

  const Result<void, KindFailure> dropped = MakeAndDrop(-1);
  ASSERT_FALSE(dropped.Ok());
  EXPECT_EQ(dropped.Error().Status, Kind::Busy);
  EXPECT_EQ(dropped.Reason(), u"negative"_s);
  EXPECT_TRUE(MakeAndDrop(1).Ok());
}

TEST(ResultTest, VoidIsDoneOrWhyNot) {
  const Result<void> done = Check(true);
  EXPECT_TRUE(done.Ok());
  EXPECT_TRUE(done.Reason().isEmpty());
  // The mirror of asking a failure for its value: a success has no error to give, so this throws
  // too.
  EXPECT_ANY_THROW((void)done.Error());

  const Result<void> notDone = Check(false);
  EXPECT_FALSE(notDone.Ok());
  EXPECT_FALSE(static_cast<bool>(notDone));
  EXPECT_EQ(notDone.Reason(), u"not good"_s);

  EXPECT_TRUE(Result<void>{}.Ok());
}

}  // namespace
}  // namespace vt::core
