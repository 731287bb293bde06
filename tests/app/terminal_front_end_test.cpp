// The terminal front end: without a terminal a progress line per file on standard error and
// Skip, with a warning, for the overwrite question; on a terminal the line redrawn in place and
// the question asked.
#include "app/terminal_front_end.h"

#include <gtest/gtest.h>

#include <QString>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include "core/file_name_bytes.h"
#include "core/message_table.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_label.h"

namespace vt::app {
namespace {

// Drives the front end as a run does, one whole value per change: the opening value, a new
// step with the bars it had, new bars, the closing value.
class RunDriver {
 public:
  RunDriver(TerminalFrontEnd& fe, core::ContinueFlag& flag) : m_fe(fe) {
    m_fe.SetContinueFlag(&flag);
    m_value.Shown = true;
    m_value.Taskbar = core::TaskbarState::Normal;
    Send();
  }
  void Step(const QString& text) {
    ++m_value.Step;
    m_value.StepText = text;
    Send();
  }
  void Bars(int fileValue, int overallValue) {
    m_value.FileValue = fileValue;
    m_value.OverallValue = overallValue;
    Send();
  }
  void Close() {
    m_value.Shown = false;
    m_value.Taskbar = core::TaskbarState::NoProgress;
    Send();
    m_fe.SetContinueFlag(nullptr);
  }

 private:
  void Send() { m_fe.ProgressChanged(m_value); }
  TerminalFrontEnd& m_fe;
  core::RunProgress m_value;
};

QString Contents(std::FILE* f) {
  std::fflush(f);
  std::rewind(f);
  QByteArray bytes;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, static_cast<qsizetype>(n));
  return QString::fromUtf8(bytes);
}

TEST(TerminalFrontEnd, WritesOneProgressLinePerFileWhenNotATerminal) {
  std::FILE* err = std::tmpfile();
  std::FILE* in = std::tmpfile();
  {
    TerminalFrontEnd fe(err, in);
    core::ContinueFlag flag{true};
    RunDriver run(fe, flag);
    run.Step("Encoding: a.wav");
    run.Bars(0, 0);
    run.Bars(50, 25);
    run.Bars(100, 50);
    run.Step("Encoding: b.wav");
    run.Bars(40, 70);
    fe.ShowMessage(core::MessageKind::Warning, "Something\r\nhappened");
    run.Bars(100, 100);
    run.Close();
  }
  EXPECT_EQ(Contents(err),
            "Encoding: a.wav  file 100%  overall 50%\n"
            "Warning: Something\nhappened\n"
            "Encoding: b.wav  file 100%  overall 100%\n");
  std::fclose(err);
  std::fclose(in);
}

// Two files of the same name from different folders are two steps, each with its line.
TEST(TerminalFrontEnd, AStepOfTheSameTextIsANewLine) {
  std::FILE* err = std::tmpfile();
  {
    TerminalFrontEnd fe(err, nullptr);
    core::ContinueFlag flag{true};
    RunDriver run(fe, flag);
    run.Step("Encoding: a.wav");
    run.Bars(100, 50);
    run.Step("Encoding: a.wav");
    run.Bars(100, 100);
    run.Close();
  }
  EXPECT_EQ(Contents(err),
            "Encoding: a.wav  file 100%  overall 50%\n"
            "Encoding: a.wav  file 100%  overall 100%\n");
  std::fclose(err);
}

TEST(TerminalFrontEnd, FileNameIsNoPatternOfTheProgressLine) {
  std::FILE* err = std::tmpfile();
  {
    TerminalFrontEnd fe(err, nullptr);
    core::ContinueFlag flag{true};
    RunDriver run(fe, flag);
    run.Step("Encoding: 100%1 %2 mix.wav");
    run.Bars(50, 25);
    run.Close();
  }
  EXPECT_EQ(Contents(err), "Encoding: 100%1 %2 mix.wav  file 50%  overall 25%\n");
  std::fclose(err);
}

TEST(TerminalFrontEnd, AnswersSkipWithAWarningWithoutATerminal) {
  std::FILE* err = std::tmpfile();
  std::FILE* in = std::tmpfile();
  TerminalFrontEnd fe(err, in);
  EXPECT_EQ(fe.AskReplace("/out/Song.mp3"), core::TReplaceAction::raSkip);
  EXPECT_EQ(Contents(err),
            "Warning: " + core::Message(core::MessageId::ReplaceNotAsked).arg("/out/Song.mp3") + "\n");
  std::fclose(err);
  std::fclose(in);
}

// A name whose bytes are not UTF-8 keeps them in the program; on the terminal each such byte
// reads "\xNN", in messages, questions and progress lines alike, instead of a "?".
TEST(TerminalFrontEnd, ShowsBytesThatAreNotUtf8Escaped) {
  std::FILE* err = std::tmpfile();
  std::FILE* in = std::tmpfile();
  TerminalFrontEnd fe(err, in);
  const QString latin1 = core::DecodeFileName("/in/Caf\xE9.wav");
  fe.ShowMessage(core::MessageKind::Warning, latin1);
  EXPECT_EQ(fe.AskReplace(latin1), core::TReplaceAction::raSkip);
  EXPECT_EQ(Contents(err), "Warning: /in/Caf\\xE9.wav\nWarning: " +
                               core::Message(core::MessageId::ReplaceNotAsked).arg(QStringLiteral("/in/Caf\\xE9.wav")) + "\n");
  std::fclose(err);
  std::fclose(in);
}

// The overwrite question on a terminal: each answer is the first character of a whole line.
struct AnswerCase {
  const char* label;
  std::string typed;
  core::TReplaceAction expected;
};

class TerminalAnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(TerminalAnswerTest, ReadsOneLinePerAnswer) {
  int master = -1;
  int slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string& typed = GetParam().typed;
  ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::FILE* in = ::fdopen(slave, "r");
  std::FILE* err = std::tmpfile();
  {
    TerminalFrontEnd fe(err, in);
    EXPECT_EQ(fe.AskReplace("/out/Song.mp3"), GetParam().expected);
  }
  std::fclose(err);
  std::fclose(in);
  ::close(master);
}

INSTANTIATE_TEST_SUITE_P(Cases, TerminalAnswerTest, testing::Values(
    AnswerCase{"replace", "r\n", core::TReplaceAction::raReplace},
    AnswerCase{"skip_all", "S\n", core::TReplaceAction::raSkipAll},
    AnswerCase{"unknown_then_rename", "x\nn\n", core::TReplaceAction::raRename},
    // The tail of an over-long line is no answer of its own.
    AnswerCase{"long_line_then_skip", std::string(63, 'q') + "R\ns\n", core::TReplaceAction::raSkip}),
    vt::test::LabelOf());

TEST(TerminalFrontEnd, InterruptIsTheCancelOfTheProgress) {
  std::FILE* err = std::tmpfile();
  TerminalFrontEnd fe(err, nullptr);
  core::ContinueFlag flag{true};
  RunDriver run(fe, flag);
  EXPECT_TRUE(flag.load());
  run.Step("Encoding: b.wav");
  run.Bars(40, 70);
  EXPECT_TRUE(flag.load());
  std::raise(SIGINT);
  EXPECT_FALSE(flag.load());  // at once, whatever the run's thread is doing
  run.Bars(100, 100);  // the end of the run
  run.Close();
  EXPECT_EQ(Contents(err), "Encoding: b.wav  file 40%  overall 70%\n");
  std::fclose(err);
}

// A pseudo-terminal: the front end reads and writes its side, the test the other.
class Pty {
 public:
  Pty() {
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
    const int slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
    if (slave >= 0) Terminal = ::fdopen(slave, "r+");
    const int flags = ::fcntl(m_master, F_GETFL);
    ::fcntl(m_master, F_SETFL, flags | O_NONBLOCK);
  }
  ~Pty() {
    if (Terminal != nullptr) std::fclose(Terminal);
    if (m_master >= 0) ::close(m_master);
  }
  void Type(const char* text) { ASSERT_GT(::write(m_master, text, std::strlen(text)), 0); }
  QString Screen() {
    QByteArray bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(m_master, buffer, sizeof buffer)) > 0) bytes.append(buffer, n);
    return QString::fromUtf8(bytes);
  }
  std::FILE* Terminal = nullptr;

 private:
  int m_master = -1;
};

TEST(TerminalFrontEnd, OnATerminalRedrawsTheLineAndAsksTheQuestion) {
  Pty pty;
  ASSERT_NE(pty.Terminal, nullptr);
  TerminalFrontEnd fe(pty.Terminal, pty.Terminal);
  core::ContinueFlag flag{true};
  RunDriver run(fe, flag);
  run.Step("Encoding: a.wav");
  run.Bars(50, 25);
  run.Bars(50, 25);  // unchanged: not drawn again
  pty.Type("x\nN\n");          // an unknown answer is asked again
  EXPECT_EQ(fe.AskReplace("/out/a.mp3"), core::TReplaceAction::raRenameAll);
  pty.Type("c\n");
  EXPECT_EQ(fe.AskReplace("/out/b.mp3"), core::TReplaceAction::raCancel);
  run.Close();
  const QString screen = pty.Screen();
  EXPECT_TRUE(screen.startsWith("\rEncoding: a.wav  file 0%  overall 0%\x1b[K"
                                "\rEncoding: a.wav  file 50%  overall 25%\x1b[K")) << screen.toStdString();
  EXPECT_EQ(screen.count("file 50%  overall 25%"), 1) << screen.toStdString();
  EXPECT_EQ(screen.count("Do you want to replace file '/out/a.mp3'?"), 2) << screen.toStdString();
  EXPECT_EQ(screen.count("Do you want to replace file '/out/b.mp3'?"), 1) << screen.toStdString();
}

}  // namespace
}  // namespace vt::app

namespace vt::app {
namespace {

// A new step is drawn at once, even when the bars keep their values.
TEST(TerminalFrontEnd, OnATerminalANewStepIsDrawnWithUnchangedBars) {
  Pty pty;
  ASSERT_NE(pty.Terminal, nullptr);
  TerminalFrontEnd fe(pty.Terminal, pty.Terminal);
  core::ContinueFlag flag{true};
  RunDriver run(fe, flag);
  run.Step("Analysing: a.wav");
  run.Bars(0, 0);
  run.Step("Encoding: a.wav");
  const QString screen = pty.Screen();
  EXPECT_TRUE(screen.endsWith("\rEncoding: a.wav  file 0%  overall 0%\x1b[K")) << screen.toStdString();
  run.Close();
}

}  // namespace
}  // namespace vt::app
