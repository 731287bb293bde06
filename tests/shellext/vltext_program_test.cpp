// vltext as a program: it writes the list, starts velotool detached with "@" + the list's path,
// returns at once, and does nothing without a path. velotool is a stand-in that records its
// start, except in the last test, where the real one reads the list and converts.
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "shellext/hand_over_list.h"
#include "shellext/menu_entries.h"
#include "shellext_test_support.h"

namespace {

using vt::test::ReadAll;
using vt::test::RunProgram;
using vt::test::WaitForFile;

const QString kBuiltVltext = QStringLiteral(VT_BUILD_DIR "/vltext");
const QString kBuiltVelotool = QStringLiteral(VT_BUILD_DIR "/velotool");

// vltext copied into a folder of its own, beside a stand-in velotool that records its
// arguments and its parent, keeps a copy of the list, and then waits to be released.
class VltextProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    ASSERT_TRUE(QDir().mkpath(Bin()));
    ASSERT_TRUE(QDir().mkpath(Tmp()));
    ASSERT_TRUE(QFile::copy(kBuiltVltext, Vltext()));
    const QString root = vt::shellext::ShellWord(m_root.path());
    const QString script = QStringLiteral(
        "#!/bin/sh\n"
        "root=%1\n"
        "echo start >> \"$root/starts\"\n"
        "{ printf '%s\\n' \"$#\"; for a do printf '%s\\n' \"$a\"; done; printf '%s\\n' \"$PPID\"; }"
        " > \"$root/record.part\"\n"
        "case $1 in @*) cp \"${1#@}\" \"$root/list.copy\" ;; esac\n"
        "ls /proc/$$/fd > \"$root/fds\"\n"
        "mv \"$root/record.part\" \"$root/record\"\n"
        "i=0\n"
        "while [ ! -e \"$root/release\" ] && [ $i -lt 1000 ]; do sleep 0.02; i=$((i + 1)); done\n"
        "echo done > \"$root/finished\"\n").arg(root);
    ASSERT_TRUE(vt::test::WriteAll(Bin() + QStringLiteral("/velotool"), script.toUtf8(), true));
  }
  void TearDown() override {
    // Let a stand-in that is still waiting go, so that nothing outlives the test.
    vt::test::WriteAll(Path(QStringLiteral("release")), "");
    if (QFileInfo::exists(Path(QStringLiteral("starts")))) WaitForFile(Path(QStringLiteral("finished")));
  }

  QString Path(const QString& name) const { return m_root.filePath(name); }
  QString Bin() const { return Path(QStringLiteral("bin")); }
  QString Tmp() const { return Path(QStringLiteral("tmp")); }
  QString Vltext() const { return Bin() + QStringLiteral("/vltext"); }
  QProcessEnvironment Env() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), Tmp());
    return env;
  }
  QStringList ListFiles() const {
    return QDir(Tmp()).entryList({QStringLiteral("VTL*")}, QDir::Files | QDir::System);
  }
  // The stand-in's record: argument count, the arguments, its parent's pid.
  QStringList Record() const {
    QStringList lines = QString::fromUtf8(ReadAll(Path(QStringLiteral("record")))).split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  int Starts() const {
    return static_cast<int>(ReadAll(Path(QStringLiteral("starts"))).count("start"));
  }

  QTemporaryDir m_root;
};

TEST_F(VltextProgramTest, StartsVelotoolOnceWithTheListAndReturnsWhileItRuns) {
  const QStringList paths = {QStringLiteral("/srv/Music"), QStringLiteral("/srv/Music/Caf\u00e9 del mar.mp3"),
                             QStringLiteral("relative/one.wav")};
  // vltext is started with descriptor 7 open, as a file manager may leave one.
  QProcess vltext;
  vltext.setProcessEnvironment(Env());
  vltext.setWorkingDirectory(Bin());
  vltext.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exec 7</dev/null; exec \"$0\" \"$@\""),
                                           Vltext(), paths[0], QString(), paths[1], paths[2]});
  ASSERT_TRUE(vltext.waitForFinished(10000));
  const qint64 vltextPid = vltext.processId();
  EXPECT_EQ(vltext.exitCode(), 0) << vltext.readAllStandardError().toStdString();
  ASSERT_TRUE(WaitForFile(Path(QStringLiteral("record"))));
  // The stand-in is still waiting for its release: vltext did not wait for it.
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("finished"))));

  const QStringList record = Record();
  ASSERT_EQ(record.size(), 3) << record.join(u'|').toStdString();
  EXPECT_EQ(record[0], QStringLiteral("1"));
  const QStringList lists = ListFiles();
  ASSERT_EQ(lists.size(), 1);
  EXPECT_EQ(record[1], u'@' + QDir(Tmp()).filePath(lists[0]));
  EXPECT_NE(record[2].toLongLong(), vltextPid);
  // The empty argument is no path; the others arrive in order, the relative one made absolute.
  EXPECT_EQ(ReadAll(Path(QStringLiteral("list.copy"))),
            vt::shellext::HandOverListBytes({paths[0], paths[1], Bin() + QStringLiteral("/relative/one.wav")}));
  EXPECT_EQ(Starts(), 1);
  EXPECT_FALSE(ReadAll(Path(QStringLiteral("fds"))).split('\n').contains("7"));
  EXPECT_TRUE(ReadAll(Path(QStringLiteral("fds"))).split('\n').contains("2"));
}

TEST_F(VltextProgramTest, TakesArgumentsAfterDoubleDashAsPaths) {
  const auto outcome = RunProgram(Vltext(), {QStringLiteral("--"), QStringLiteral("-odd name.mp3"),
                                      QStringLiteral("--register")}, Env(), Bin());
  EXPECT_EQ(outcome.ExitCode, 0);
  ASSERT_TRUE(WaitForFile(Path(QStringLiteral("record"))));
  EXPECT_EQ(ReadAll(Path(QStringLiteral("list.copy"))),
            vt::shellext::HandOverListBytes({Bin() + QStringLiteral("/-odd name.mp3"),
                                             Bin() + QStringLiteral("/--register")}));
}

class VltextWithoutPathTest : public VltextProgramTest,
                              public testing::WithParamInterface<QStringList> {};

TEST_P(VltextWithoutPathTest, ExitsOneAndStartsNothing) {
  vt::test::WriteAll(Path(QStringLiteral("release")), "");
  const auto outcome = RunProgram(Vltext(), GetParam(), Env());
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_TRUE(outcome.Err.isEmpty()) << outcome.Err.toStdString();
  EXPECT_TRUE(ListFiles().isEmpty());
  // A start with a path afterwards is the only one the stand-in sees.
  ASSERT_EQ(RunProgram(Vltext(), {QStringLiteral("/x.mp3")}, Env()).ExitCode, 0);
  ASSERT_TRUE(WaitForFile(Path(QStringLiteral("finished"))));
  EXPECT_EQ(Starts(), 1);
}

INSTANTIATE_TEST_SUITE_P(Arguments, VltextWithoutPathTest,
                         testing::Values(QStringList{}, QStringList{QString()},
                                         QStringList{QStringLiteral("--")},
                                         QStringList{QString(), QStringLiteral("--"), QString()}));

TEST_F(VltextProgramTest, SaysWhyWhenVelotoolCannotBeStartedAndStillExitsZero) {
  ASSERT_TRUE(QFile::remove(Bin() + QStringLiteral("/velotool")));
  const auto outcome = RunProgram(Vltext(), {QStringLiteral("/x.mp3")}, Env());
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_TRUE(outcome.Err.contains("Couldn't start '" + QFile::encodeName(Bin()) + "/velotool'"))
      << outcome.Err.toStdString();
  EXPECT_EQ(ListFiles().size(), 1);  // the list stays, as nobody read it
}

TEST_F(VltextProgramTest, FailsWhenNoListFileCanBeMade) {
  QProcessEnvironment env = Env();
  env.insert(QStringLiteral("TMPDIR"), Path(QStringLiteral("no such folder")));
  const auto outcome = RunProgram(Vltext(), {QStringLiteral("/x.mp3")}, env);
  EXPECT_EQ(outcome.ExitCode, 2);
  EXPECT_TRUE(outcome.Err.contains("Couldn't create a hand-over list file")) << outcome.Err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("starts"))));
}

TEST_F(VltextProgramTest, LeavesOutANameThatIsNotUtf8) {
  // A byte that is not UTF-8 can only be passed by a shell; QProcess encodes as UTF-8.
  const auto outcome = RunProgram(QStringLiteral("/bin/sh"),
                           {QStringLiteral("-c"), QStringLiteral("exec \"$0\" \"$(printf '/m/\\377.mp3')\" /ok.mp3"),
                            Vltext()},
                           Env());
  EXPECT_EQ(outcome.ExitCode, 0);
  // The byte shows as \xFF, as everywhere else in the program, not as a replacement character.
  EXPECT_TRUE(outcome.Err.contains("The path '/m/\\xFF.mp3' is not valid UTF-8")) << outcome.Err.toStdString();
  ASSERT_TRUE(WaitForFile(Path(QStringLiteral("record"))));
  EXPECT_EQ(ReadAll(Path(QStringLiteral("list.copy"))), vt::shellext::HandOverListBytes({QStringLiteral("/ok.mp3")}));
}

struct RelativeCase {
  const char* Label;
  const char* Given;
  const char* Listed;  // below vltext's current folder
};

void PrintTo(const RelativeCase& c, std::ostream* os) { *os << c.Label; }

class VltextRelativePathTest : public VltextProgramTest,
                               public testing::WithParamInterface<RelativeCase> {};

// velotool reads the list in a folder of its own, so the list holds full paths.
TEST_P(VltextRelativePathTest, ListsThePathMadeAbsoluteAgainstTheCurrentFolder) {
  const QString work = Path(QStringLiteral("work folder"));
  ASSERT_TRUE(QDir().mkpath(work));
  const auto outcome = RunProgram(Vltext(), {QStringLiteral("--"), QString::fromUtf8(GetParam().Given),
                                             QStringLiteral("/abs/./kept as given.mp3")},
                                  Env(), work);
  EXPECT_EQ(outcome.ExitCode, 0) << outcome.Err.toStdString();
  ASSERT_TRUE(WaitForFile(Path(QStringLiteral("record"))));
  EXPECT_EQ(ReadAll(Path(QStringLiteral("list.copy"))),
            vt::shellext::HandOverListBytes({QDir(work).filePath(QString::fromUtf8(GetParam().Listed)),
                                             QStringLiteral("/abs/./kept as given.mp3")}));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, VltextRelativePathTest,
    testing::Values(RelativeCase{"Plain", "it's.mp3", "it's.mp3"},
                    RelativeCase{"DotSlash", "./x.MP3", "x.MP3"},
                    RelativeCase{"DashName", "-odd.wav", "-odd.wav"},
                    RelativeCase{"Folder", "Album/", "Album"},
                    RelativeCase{"Dots", "a/./b//../c.mp3", "a/b/../c.mp3"},
                    RelativeCase{"Dot", ".", ""}),
    [](const auto& testCase) { return std::string(testCase.param.Label); });

struct UnusableFolderCase {
  const char* Label;
  const char* Script;  // run by sh with vltext as $0; it ends by running vltext
  const char* Message;
};

void PrintTo(const UnusableFolderCase& c, std::ostream* os) { *os << c.Label; }

class VltextUnusableFolderTest : public VltextProgramTest,
                                 public testing::WithParamInterface<UnusableFolderCase> {};

// A relative path that cannot be made a full path in UTF-8 is left out with its reason.
TEST_P(VltextUnusableFolderTest, LeavesOutTheRelativePath) {
  // The shell keeps the standard error open until the stand-in has made its record: a
  // shell started in a removed folder warns about it there, and a closed pipe would end it.
  const QString script = QString::fromUtf8(GetParam().Script) +
                         QStringLiteral("; s=$?; i=0; while [ ! -e \"$1/record\" ] && [ $i -lt 500 ]; do "
                                        "sleep 0.02; i=$((i + 1)); done; exit $s");
  const auto outcome = RunProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, Vltext(), m_root.path()},
                                  Env(), m_root.path());
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_TRUE(outcome.Err.contains(GetParam().Message)) << outcome.Err.toStdString();
  ASSERT_TRUE(WaitForFile(Path(QStringLiteral("record"))));
  EXPECT_EQ(ReadAll(Path(QStringLiteral("list.copy"))), vt::shellext::HandOverListBytes({QStringLiteral("/ok.mp3")}));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, VltextUnusableFolderTest,
    testing::Values(
        UnusableFolderCase{"NotUtf8", "d=$(printf 'caf\\351'); mkdir \"$d\" && cd \"$d\" && \"$0\" x.mp3 /ok.mp3",
                           "/caf\\xE9/x.mp3' is not valid UTF-8"},
        UnusableFolderCase{"Removed", "mkdir gone && cd gone && rmdir ../gone && \"$0\" x.mp3 /ok.mp3",
                           "the relative path 'x.mp3' cannot be handed over"}),
    [](const auto& testCase) { return std::string(testCase.param.Label); });

struct LineBreakCase {
  const char* Label;
  const char* Path;
  const char* Shown;
};

void PrintTo(const LineBreakCase& c, std::ostream* os) { *os << c.Label; }

class VltextLineBreakTest : public VltextProgramTest,
                            public testing::WithParamInterface<LineBreakCase> {};

// The list holds one path per line, so a path with a line break would reach velotool as two.
TEST_P(VltextLineBreakTest, LeavesOutAPathHoldingALineBreak) {
  const auto outcome = RunProgram(Vltext(), {QString::fromUtf8(GetParam().Path), QStringLiteral("/ok.mp3")}, Env());
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_TRUE(outcome.Err.contains("The path '" + QByteArray(GetParam().Shown) +
                                   "' holds a line break and cannot be handed over; it was left out."))
      << outcome.Err.toStdString();
  ASSERT_TRUE(WaitForFile(Path(QStringLiteral("record"))));
  EXPECT_EQ(ReadAll(Path(QStringLiteral("list.copy"))), vt::shellext::HandOverListBytes({QStringLiteral("/ok.mp3")}));
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, VltextLineBreakTest,
    testing::Values(LineBreakCase{"Lf", "/m/a\n/m/b.mp3", "/m/a\\n/m/b.mp3"},
                    LineBreakCase{"Cr", "/m/a\r.mp3", "/m/a\\r.mp3"},
                    LineBreakCase{"CrLf", "/m/x.mp3\r\n", "/m/x.mp3\\r\\n"}),
    [](const auto& param) { return std::string(param.param.Label); });

TEST_F(VltextProgramTest, StartsNothingWhenEveryPathHoldsALineBreak) {
  vt::test::WriteAll(Path(QStringLiteral("release")), "");
  const auto outcome = RunProgram(Vltext(), {QStringLiteral("/m/a\nb.mp3")}, Env());
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_TRUE(outcome.Err.contains("holds a line break")) << outcome.Err.toStdString();
  EXPECT_TRUE(ListFiles().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("starts"))));
}

TEST_F(VltextProgramTest, StartsVelotoolWithAnEmptyListWhenTheListCannotBeWritten) {
  vt::test::WriteAll(Path(QStringLiteral("release")), "");
  // A file size limit of one block stops the list part way; the shell's ignored SIGXFSZ
  // stays ignored in vltext, so the write fails instead of ending the process.
  const QString longPath = QStringLiteral("/m/") + QString(600, u'y') + QStringLiteral(".mp3");
  const auto outcome = RunProgram(QStringLiteral("/bin/sh"),
                                  {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$1\""),
                                   Vltext(), longPath},
                                  Env());
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_TRUE(outcome.Err.contains("Couldn't write the hand-over list file")) << outcome.Err.toStdString();
  ASSERT_TRUE(WaitForFile(Path(QStringLiteral("finished"))));
  EXPECT_EQ(Record().value(0), QStringLiteral("1"));
  EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("list.copy"))));
  EXPECT_EQ(QFileInfo(Path(QStringLiteral("list.copy"))).size(), 0);
}

struct OptionCase {
  const char* Label;
  QStringList Args;
  int ExitCode;
  const char* Out;  // text the standard output holds
  const char* Err;  // text the standard error holds
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.Label; }

class VltextOptionTest : public VltextProgramTest, public testing::WithParamInterface<OptionCase> {};

TEST_P(VltextOptionTest, AnswersAndStartsNothing) {
  const auto outcome = RunProgram(Vltext(), GetParam().Args, Env());
  EXPECT_EQ(outcome.ExitCode, GetParam().ExitCode);
  EXPECT_TRUE(outcome.Out.contains(GetParam().Out)) << outcome.Out.toStdString();
  EXPECT_TRUE(outcome.Err.contains(GetParam().Err)) << outcome.Err.toStdString();
  EXPECT_TRUE(ListFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, VltextOptionTest,
    testing::Values(
        OptionCase{"version", {QStringLiteral("--version")}, 0, "Velotune Pro " VT_VERSION_TEXT "\n", ""},
        OptionCase{"help", {QStringLiteral("--help")}, 0, "Usage: vltext PATH...", ""},
        OptionCase{"short_help", {QStringLiteral("-h")}, 0, "--unregister", ""},
        OptionCase{"unknown", {QStringLiteral("--bogus"), QStringLiteral("/x.mp3")}, 2, "",
                   "Invalid command line parameter: --bogus"},
        OptionCase{"option_with_path", {QStringLiteral("--register"), QStringLiteral("/x.mp3")}, 2, "",
                   "Invalid command line parameter: --register"}),
    [](const auto& c) { return std::string(c.param.Label); });

// The real velotool, started as vltext starts it but with a batch run to WAV, headless.
class VelotoolHandOverTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_root.isValid());
    const QDir dir(m_root.path());
    ASSERT_TRUE(dir.mkpath(QStringLiteral("in/sub folder")) && dir.mkpath(QStringLiteral("tmp")) &&
                dir.mkpath(QStringLiteral("home")));
    for (const QString& wav : {Tone(), Folder() + QStringLiteral("/two.wav")}) {
      const auto sox = RunProgram(QStringLiteral("sox"),
                                  {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
                                   QStringLiteral("-c"), QStringLiteral("1"), wav, QStringLiteral("synth"),
                                   QStringLiteral("0.3"), QStringLiteral("sine"), QStringLiteral("440")},
                                  QProcessEnvironment::systemEnvironment());
      ASSERT_EQ(sox.ExitCode, 0) << sox.Err.toStdString();
    }
    ASSERT_TRUE(vt::test::WriteAll(Broken(), "no audio in here"));
  }

  QString In(const QString& name) const { return m_root.filePath(QStringLiteral("in/") + name); }
  QString Tone() const { return In(QStringLiteral("t\u00f6ne one.wav")); }
  QString Folder() const { return In(QStringLiteral("sub folder")); }
  QString Broken() const { return In(QStringLiteral("broken.mp3")); }
  QString Out() const { return m_root.filePath(QStringLiteral("out")); }

  // Writes the list as vltext does and runs velotool on it.
  vt::test::ProcessOutcome RunVelotool(const QStringList& paths, QString* listPath) const {
    const auto list = vt::shellext::WriteHandOverListFile(paths, m_root.filePath(QStringLiteral("tmp")));
    EXPECT_EQ(list.Status, vt::shellext::HandOverStatus::Written);
    *listPath = list.Path;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("dummy"));
    env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root.filePath(QStringLiteral("home/.config")));
    // velotool deletes only lists in the temporary folder, where vltext makes them.
    env.insert(QStringLiteral("TMPDIR"), m_root.filePath(QStringLiteral("tmp")));
    return RunProgram(kBuiltVelotool,
                      {QStringLiteral("-run"), QStringLiteral("-output_format=WAV"),
                       QStringLiteral("-output_dir=") + Out(), u'@' + list.Path},
                      env, m_root.path());
  }

  QTemporaryDir m_root;
};

// It reads the list, deletes it, lists every entry (the one that is no audio is reported by
// its name) and converts the rest: the named file and the file of the named folder.
TEST_F(VelotoolHandOverTest, ReadsDeletesListsAndConvertsTheHandedOverPaths) {
  QString list;
  const auto run = RunVelotool({Tone(), Broken(), Folder()}, &list);
  ASSERT_TRUE(run.Finished);
  EXPECT_EQ(run.ExitCode, 5) << run.Err.toStdString();  // the one that is no audio was left out
  EXPECT_FALSE(QFileInfo::exists(list));

  const QString err = QString::fromUtf8(run.Err);
  const qsizetype warning = err.indexOf(QStringLiteral("These files were not recognized"));
  ASSERT_GE(warning, 0) << run.Err.toStdString();
  const QString refused = err.mid(warning).section(QStringLiteral("Encoding:"), 0, 0);
  EXPECT_TRUE(refused.contains(Broken())) << run.Err.toStdString();
  EXPECT_FALSE(refused.contains(Tone())) << run.Err.toStdString();

  QStringList outputs;
  QDirIterator it(Out(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!path.endsWith(QStringLiteral(".m3u"))) outputs << QFileInfo(path).fileName();
    if (path.endsWith(QStringLiteral(".wav"))) {
      const QByteArray head = ReadAll(path).left(12);
      EXPECT_TRUE(head.startsWith("RIFF") && head.endsWith("WAVE")) << path.toStdString();
    }
  }
  QStringList expected = {QStringLiteral("t\u00f6ne one.wav"), QStringLiteral("two.wav")};
  outputs.sort();
  expected.sort();
  EXPECT_EQ(outputs, expected) << run.Err.toStdString();
}

}  // namespace
