// The Replace question and the progress window, driven as a user would drive them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

#include <unistd.h>

#include "ui/progress_window.h"
#include "ui/qt_front_end.h"
#include "ui/replace_dialog.h"

namespace {

using namespace Qt::StringLiterals;
using vt::core::TReplaceAction;

// One way to answer the question and the action it must give. The label becomes part of the test's
// name, so it has to be unique and made of letters, digits and underscores.
struct AnswerCase {
  const char* label;
  const char* button;  // objectName, or nullptr for Esc
  bool applyToAll;
  TReplaceAction expected;
};
class ReplaceAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(ReplaceAnswerTest, ButtonAndCheckBoxGiveTheAnswer) {
  vt::ui::QtFrontEnd frontEnd;
  QString question;
  // AskReplace returns only when its dialog has been answered, so the user's part is queued
  // beforehand and runs while the dialog is open.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<vt::ui::ReplaceDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Replace"_s);
    // Copied here because the dialog is only reachable while the question is open; the text is
    // compared after the answer.
    question = dialog->findChild<QLabel*>(u"laStr"_s)->text();
    // Set before the button is pressed, as the press ends the question. With btSkip, a ticked box
    // turns raSkip into raSkipAll.
    dialog->findChild<QCheckBox*>(u"cbApplyToAll"_s)->setChecked(GetParam().applyToAll);
    if (GetParam().button) {
      dialog->findChild<QPushButton*>(QString::fromUtf8(GetParam().button))->click();
    } else {
      QTest::keyClick(dialog, Qt::Key_Escape);
    }
  });
  EXPECT_EQ(frontEnd.AskReplace(u"/out/Song.mp3"_s), GetParam().expected);
  EXPECT_EQ(question, u"Do you want to replace file '/out/Song.mp3'?"_s);
}
// Each of Replace, Skip and Rename is tried with the box clear and ticked. The cancel row ticks it
// too and still expects raCancel, so the box must not change what Cancel means.
INSTANTIATE_TEST_SUITE_P(
    Answers, ReplaceAnswerTest,
    testing::Values(AnswerCase{"replace", "btReplace", false, TReplaceAction::raReplace},
                    AnswerCase{"replace_all", "btReplace", true, TReplaceAction::raReplaceAll},
                    AnswerCase{"skip", "btSkip", false, TReplaceAction::raSkip},
                    AnswerCase{"skip_all", "btSkip", true, TReplaceAction::raSkipAll},
                    AnswerCase{"rename", "btRename", false, TReplaceAction::raRename},
                    AnswerCase{"rename_all", "btRename", true, TReplaceAction::raRenameAll},
                    AnswerCase{"cancel", "btCancel", true, TReplaceAction::raCancel},
                    AnswerCase{"escape", nullptr, false, TReplaceAction::raCancel}),
    [](const testing::TestParamInfo<AnswerCase>& param) { return std::string(param.param.label); });

// An output that would overwrite a source of the run is never replaced: the question says so
// at once and offers only Skip, Rename and Cancel.
struct SourceCase {
  const char* label;
  const char* asked;  // in the test's folder: "source.wav" is the run's source
  bool replaceOffered;
};
// GoogleTest finds this by argument type, so it has to stay in the namespace of SourceCase. A
// failure then shows the label instead of the raw bytes of the struct.
void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.label; }
class ReplaceSourceTest : public testing::TestWithParam<SourceCase> {};

TEST_P(ReplaceSourceTest, ReplaceIsOfferedOnlyForAFileThatIsNoSource) {
  QTemporaryDir dir;
  const QString source = dir.filePath(u"source.wav"_s);
  // Empty files are enough, as only their identity matters here. They must exist before the links
  // are made, since a hard link needs its target.
  for (const char* name : {"source.wav", "other.wav"}) {
    QFile file(dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // A hard link is a second name of the same file with a path of its own, so comparing paths, even
  // resolved ones, would not recognise it as the source.
  ASSERT_EQ(::link(QFile::encodeName(source).constData(), QFile::encodeName(dir.filePath(u"hard.wav"_s)).constData()), 0);
  ASSERT_TRUE(QFile::link(source, dir.filePath(u"soft.wav"_s)));
  const QString asked = dir.filePath(QString::fromLatin1(GetParam().asked));

  vt::ui::QtFrontEnd frontEnd;
  // The first source is never created and the real one comes second, so a missing file must not
  // end the search and the whole list has to be looked at.
  frontEnd.SetRunSources({dir.filePath(u"other-source.wav"_s), source});
  QString question;
  // Starts as true, so the cases that expect false pass only if the dialog was really seen with
  // its button disabled.
  bool replaceEnabled = true;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<vt::ui::ReplaceDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    question = dialog->findChild<QLabel*>(u"laStr"_s)->text();
    replaceEnabled = dialog->findChild<QPushButton*>(u"btReplace"_s)->isEnabled();
    // Return takes whatever the default button is, so the answer also shows which one that was:
    // Replace for other.wav, Skip for the source and its two links.
    QTest::keyClick(dialog, Qt::Key_Return);  // the default button
  });
  const TReplaceAction answer = frontEnd.AskReplace(asked);
  EXPECT_EQ(replaceEnabled, GetParam().replaceOffered);
  if (GetParam().replaceOffered) {
    EXPECT_EQ(question, u"Do you want to replace file '%1'?"_s.arg(asked));
    EXPECT_EQ(answer, TReplaceAction::raReplace);
  } else {
    EXPECT_EQ(question, u"The file '%1' is the source file itself, so it cannot be replaced.\nDo you want to skip "
                        u"it, or save the converted file under a new name?"_s.arg(asked));
    EXPECT_EQ(answer, TReplaceAction::raSkip);
  }
  // Once the run is over nothing counts as its source.
  frontEnd.SetRunSources({});
  // The same path is asked about again, now without sources. In the three source cases the
  // variable is still false from the first question, so only a newly enabled button can make it
  // true.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<vt::ui::ReplaceDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    replaceEnabled = dialog->findChild<QPushButton*>(u"btReplace"_s)->isEnabled();
    dialog->reject();
  });
  (void)frontEnd.AskReplace(asked);
  EXPECT_TRUE(replaceEnabled);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceSourceTest,
    testing::Values(SourceCase{"the_source_itself", "source.wav", false},
                    SourceCase{"a_hard_link_of_it", "hard.wav", false},
                    SourceCase{"a_symbolic_link_to_it", "soft.wav", false},
                    SourceCase{"another_file", "other.wav", true}),
    [](const testing::TestParamInfo<SourceCase>& param) { return std::string(param.param.label); });

TEST(ProgressWindow, OnlyCancelClearsTheFlagAndClosingIsRefused) {
  // True means the run may go on; the window only holds a pointer to the flag, and Cancel is seen
  // by the run as false.
  vt::core::ContinueFlag flag{true};
  vt::ui::ProgressWindow window(&flag, nullptr);
  window.show();
  window.SetStepText(u"Encoding: a.mp3"_s);
  // The first value is the current file's bar and the second the overall one; they differ so that
  // swapped bars would show.
  window.SetBars(40, 20);
  EXPECT_EQ(window.findChild<QLabel*>(u"laFileProgress"_s)->text(), u"Encoding: a.mp3"_s);
  EXPECT_EQ(window.findChild<QProgressBar*>(u"prbFileProgress"_s)->value(), 40);
  EXPECT_EQ(window.findChild<QProgressBar*>(u"prbOverallProgress"_s)->value(), 20);
  // The file bar takes the step text as its accessible name, so a screen reader says what is being
  // done along with the value.
  EXPECT_EQ(window.findChild<QProgressBar*>(u"prbFileProgress"_s)->accessibleName(), u"Encoding: a.mp3"_s);
  EXPECT_EQ(window.findChild<QProgressBar*>(u"prbOverallProgress"_s)->accessibleName(), u"Overall Progress"_s);

  // close() returns false when the window turns the close event down. Neither this nor Esc may
  // stop the run, which the flag checked below confirms.
  EXPECT_FALSE(window.close());
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(flag.load());

  window.findChild<QPushButton*>(u"btCancel"_s)->click();
  EXPECT_FALSE(flag.load());
  EXPECT_TRUE(window.isVisible());  // the run closes it when it has finished
}

TEST(QtFrontEnd, ProgressValuesReachTheWindow) {
  vt::core::ContinueFlag flag{true};
  vt::ui::QtFrontEnd frontEnd;
  frontEnd.SetContinueFlag(&flag);
  vt::core::RunProgress value;
  value.Shown = true;
  value.Taskbar = vt::core::TaskbarState::Normal;
  frontEnd.ProgressChanged(value);
  // The front end gives no access to its window, so it is searched for among the application's
  // top-level widgets; nullptr means that there is none. The search is used again below to see
  // when the window has gone.
  const auto findWindow = [] {
    vt::ui::ProgressWindow* window = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* p = qobject_cast<vt::ui::ProgressWindow*>(w)) window = p;
    }
    return window;
  };
  auto* window = findWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  // No step has been reported yet, so the label still shows its initial text, with the placeholder
  // as it stands.
  EXPECT_EQ(window->findChild<QLabel*>(u"laFileProgress"_s)->text(), u"File: %filename"_s);
  value.Step = 1;
  value.StepText = u"Analysing: b.ogg"_s;
  value.FileValue = 10;
  value.OverallValue = 5;
  frontEnd.ProgressChanged(value);
  EXPECT_EQ(window->findChild<QLabel*>(u"laFileProgress"_s)->text(), u"Analysing: b.ogg"_s);
  EXPECT_EQ(window->findChild<QProgressBar*>(u"prbFileProgress"_s)->value(), 10);
  EXPECT_EQ(window->findChild<QProgressBar*>(u"prbOverallProgress"_s)->value(), 5);
  window->findChild<QPushButton*>(u"btCancel"_s)->click();
  EXPECT_FALSE(flag.load());

  // The last value closes the window a moment later, after its full bars were seen.
  flag.store(true);
  // Full bars are sent first and the end of the run separately, in the order in which a run
  // finishes.
  value.FileValue = value.OverallValue = 100;
  frontEnd.ProgressChanged(value);
  value.Shown = false;
  value.Taskbar = vt::core::TaskbarState::NoProgress;
  frontEnd.ProgressChanged(value);
  // Takes the flag back while the window is still open, so that a late click on Cancel has nothing
  // to write to.
  frontEnd.SetContinueFlag(nullptr);
  // No events have been processed since the last value, so the window must still be the same one;
  // the next lines use it through the old pointer.
  ASSERT_EQ(findWindow(), window);
  EXPECT_EQ(window->findChild<QProgressBar*>(u"prbOverallProgress"_s)->value(), 100);
  window->findChild<QPushButton*>(u"btCancel"_s)->click();  // the run is over: no flag to clear
  EXPECT_TRUE(flag.load());
  // Processes events while it waits, which lets the delayed close happen. It returns as soon as
  // the window is gone, and 5000 ms is only the upper limit.
  EXPECT_TRUE(QTest::qWaitFor([&] { return findWindow() == nullptr; }, 5000));
}

// A batch run ends the program right after its last value: the owner window, and with it the
// progress window still holding its full bars, may go before the front end does.
TEST(QtFrontEnd, AnOwnerThatGoesFirstTakesTheProgressWindowAlong) {
  // Held by pointer so that it can be destroyed in the middle of the front end's life, which a
  // plain local declared before it could not be.
  auto owner = std::make_unique<QWidget>();
  {
    vt::ui::QtFrontEnd frontEnd(owner.get());
    vt::core::RunProgress value;
    value.Shown = true;
    frontEnd.ProgressChanged(value);
    value.Shown = false;
    frontEnd.ProgressChanged(value);  // closes in a moment
    // Destroying a widget deletes its children at once. The front end's destructor runs
    // afterwards, at the closing brace, and must cope with a progress window that is already gone.
    owner.reset();
  }
  // No event loop has run since the last value, so the delayed close cannot be what removed the
  // window.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_EQ(qobject_cast<vt::ui::ProgressWindow*>(w), nullptr);
}

}  // namespace
