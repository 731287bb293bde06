// The relay under an open message box or question: the values given meanwhile are merged into
// the newest, which passes the box; none is lost or comes back older; later messages wait for
// the box; a thread that asked waits for the answer.
#include "conversion/front_end_relay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <latch>
#include <memory>
#include <optional>
#include <thread>

#include "tests/support/core_application.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/test_label.h"

namespace vt::conversion {
namespace {

using namespace std::chrono_literals;

// A generous wait: a slow machine under load must not fail a correct relay.
constexpr auto kPatience = 60s;

core::RunProgress Value(int counter, bool shown = true) {
  core::RunProgress value;
  value.Shown = shown;
  value.Step = 1;
  value.StepText = QStringLiteral("Encoding: a.wav");
  value.FileValue = counter;  // counts the values given, so that an older one shows
  return value;
}

enum class Box { Message, Question };

struct RelayCase {
  const char* label;
  Box box;
  int given;         // values given while the box is open
  bool endsClosed;   // the last of them closes the display (a run's final value)
  int messageAfter;   // a message follows the value of this number (0: none), among the others
};

class FrontEndRelayTest : public testing::TestWithParam<RelayCase> {
 protected:
  static void SetUpTestSuite() { vt::test::EnsureCoreApplication(); }
};

// A worker opens the box (a message, or the overwrite question, which holds it); a second
// thread, as a pool's item would, gives its values once the box is open. The box stays open
// until the newest of them has been delivered under it.
TEST_P(FrontEndRelayTest, MergesProgressPastAnOpenBoxAndKeepsTheRestInOrder) {
  const RelayCase& c = GetParam();
  test::ScriptedFrontEnd frontEnd;
  frontEnd.Answers = {core::TReplaceAction::raReplace};
  auto relay = std::make_shared<FrontEndRelay>(frontEnd, frontEnd);
  const int last = 1 + c.given;

  std::latch boxOpen(1);
  std::latch allGiven(1);
  std::atomic<bool> answered = false;
  std::optional<core::TReplaceAction> answer;
  int depth = 0;
  bool nested = false;
  bool opened = false;
  std::size_t valuesAtOpen = 0;
  std::size_t valuesAtClose = 0;
  bool newestUnderTheBox = false;
  bool waitedForTheAnswer = true;
  const auto underTheBox = [&] {
    if (depth > 0) nested = true;
    if (opened) return;  // only the first box is held open
    opened = true;
    ++depth;
    valuesAtOpen = frontEnd.Values.size();
    boxOpen.count_down();
    allGiven.wait();  // the front end's thread is busy: everything is queued meanwhile
    newestUnderTheBox = vt::test::WaitWithEvents([&] { return frontEnd.Values.back().FileValue == last; }, kPatience);
    valuesAtClose = frontEnd.Values.size();
    if (c.box == Box::Question) waitedForTheAnswer = !answered.load();
    --depth;
  };
  frontEnd.WhileShowing = underTheBox;
  frontEnd.WhileAsking = underTheBox;

  std::thread worker([&] {
    relay->ProgressChanged(Value(1));
    if (c.box == Box::Message) {
      relay->ShowMessage(core::MessageKind::Information, QStringLiteral("first"));
    } else {
      answer = relay->AskReplace(QStringLiteral("/out/a.wav"));
      answered = true;
    }
  });
  std::thread item([&] {
    boxOpen.wait();
    for (int i = 2; i <= last; ++i) {
      relay->ProgressChanged(Value(i, !(c.endsClosed && i == last)));
      if (i == c.messageAfter) relay->ShowMessage(core::MessageKind::Information, QStringLiteral("second"));
    }
    allGiven.count_down();
  });

  const std::size_t messages = (c.box == Box::Message ? 1u : 0u) + (c.messageAfter > 0 ? 1u : 0u);
  const bool came = vt::test::WaitWithEvents(
      [&] { return valuesAtClose != 0 && frontEnd.Messages.size() == messages && (c.box == Box::Message || answered); },
      kPatience);
  if (!came) {
    // Lets the threads end, so that the failure is reported rather than the program aborted.
    (void)relay->Close();
    if (!opened) boxOpen.count_down();
  }
  worker.join();
  item.join();
  QCoreApplication::sendPostedEvents();  // anything still on its way arrives now
  (void)relay->Close();
  ASSERT_TRUE(came) << "the box or what follows it did not come";

  EXPECT_TRUE(newestUnderTheBox) << "the newest value did not pass the open box";
  EXPECT_EQ(valuesAtClose - valuesAtOpen, 1u) << "the values under the box were not merged into one";
  EXPECT_EQ(frontEnd.Values.size(), valuesAtClose) << "a value came after the newest";
  for (std::size_t i = 1; i < frontEnd.Values.size(); ++i)
    EXPECT_LT(frontEnd.Values[i - 1].FileValue, frontEnd.Values[i].FileValue) << "value " << i;
  EXPECT_EQ(frontEnd.Values.back().Shown, !c.endsClosed);
  EXPECT_FALSE(nested) << "a message was shown inside the open box";
  if (c.messageAfter > 0) {
    EXPECT_EQ(frontEnd.Messages.back().Text, QStringLiteral("second"));
  }
  if (c.box == Box::Question) {
    EXPECT_TRUE(waitedForTheAnswer) << "the asking thread went on before the answer";
    EXPECT_EQ(answer, core::TReplaceAction::raReplace);
    EXPECT_EQ(frontEnd.Questions, std::vector<QString>{QStringLiteral("/out/a.wav")});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrontEndRelayTest,
    testing::Values(RelayCase{"UnderAMessage", Box::Message, 5000, false, 0},
                    RelayCase{"UnderAMessageAroundAMessage", Box::Message, 5000, false, 2500},
                    RelayCase{"UnderAMessageThenAMessage", Box::Message, 5000, false, 5001},
                    RelayCase{"TheClosingValueUnderAMessage", Box::Message, 200, true, 100},
                    RelayCase{"UnderTheQuestion", Box::Question, 5000, false, 0},
                    RelayCase{"UnderTheQuestionAroundAMessage", Box::Question, 300, false, 150},
                    RelayCase{"TheClosingValueUnderTheQuestion", Box::Question, 1, true, 0}),
    vt::test::LabelOf());

// Close while a thread waits for its answer: the question is answered Cancel and the thread goes
// on; nothing given afterwards reaches the front end.
TEST(FrontEndRelayCloseTest, AnswersAWaitingQuestionCancel) {
  vt::test::EnsureCoreApplication();
  test::ScriptedFrontEnd frontEnd;
  frontEnd.Answers = {core::TReplaceAction::raReplace};
  auto relay = std::make_shared<FrontEndRelay>(frontEnd, frontEnd);
  std::optional<core::TReplaceAction> answer;
  std::latch asked(1);
  frontEnd.WhileAsking = [&] {
    asked.count_down();
    (void)relay->Close();
  };
  std::thread worker([&] { answer = relay->AskReplace(QStringLiteral("/out/a.wav")); });
  ASSERT_TRUE(vt::test::WaitWithEvents([&] { return asked.try_wait(); }, kPatience));
  worker.join();
  EXPECT_EQ(answer, core::TReplaceAction::raCancel);
  relay->ShowMessage(core::MessageKind::Information, QStringLiteral("late"));
  relay->ProgressChanged(Value(9));
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(frontEnd.Messages.empty());
  EXPECT_TRUE(frontEnd.Values.empty());
}

}  // namespace
}  // namespace vt::conversion
