// One window for every start: the hand-over's bytes, the socket's place, and a real second
// start of the program handing its files to a window that this test plays.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "app/single_window.h"
#include "app/start_up.h"
#include "core/file_list.h"
#include "core/preferences.h"
#include "support/core_application.h"
#include "support/qt_printers.h"
#include "support/scripted_front_end.h"
#include "tests/support/test_label.h"

namespace {

using namespace vt::app;
using namespace Qt::StringLiterals;

// The sample mixes an option with an equals sign, a name with a space, a list-file parameter and a
// name outside ASCII, so that a format which splits or narrows the text shows up in the round
// trip. The broken cases below are cut from the same bytes.
const HandOver kHandOver{{u"-output_format=OGG"_s, u"a b.wav"_s, u"@/tmp/VTL1F.TMP"_s, u"\u00e9t\u00e9.mp3"_s},
                         u"/home/someone/Music"_s, "wayland-token-1"};

TEST(HandOverBytes, ComeBackAsTheyWent) {
  // Decoding yields an optional, so a refused hand-over fails this comparison too.
  EXPECT_EQ(DecodeHandOver(EncodeHandOver(kHandOver)), kHandOver);
  // A hand-over without parameters is still a valid one; only a message of no bytes at all is
  // refused, as the "empty" case below shows.
  EXPECT_EQ(DecodeHandOver(EncodeHandOver(HandOver{})), HandOver{});
}

struct BrokenCase {
  const char* label;
  QByteArray bytes;
};
class BrokenHandOverTest : public testing::TestWithParam<BrokenCase> {};
TEST_P(BrokenHandOverTest, IsRefused) { EXPECT_FALSE(DecodeHandOver(GetParam().bytes).has_value()); }
// Apart from "empty", each case damages good bytes in one way: three bytes off the end, the first
// byte replaced at the same length, or four bytes too many. The decoder must therefore account for
// the whole length and not stop once its fields are filled.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenHandOverTest,
                         testing::Values(BrokenCase{"empty", {}},
                                         BrokenCase{"cut_short", EncodeHandOver(kHandOver).chopped(3)},
                                         BrokenCase{"other_magic", QByteArray(1, 'X') + EncodeHandOver(kHandOver).mid(1)},
                                         BrokenCase{"bytes_after_it", EncodeHandOver(kHandOver) + "junk"}),
                         vt::test::LabelOf());

TEST(SingleWindowSocketPath, IsOnePerDisplayPlatformAndPreferencesFile) {
  const QString runtime = u"/run/user/1000"_s;
  const QString base = SingleWindowSocketPath(runtime, u"/:0"_s, {}, u"/home/a/.config/Velotool.ini"_s);
  EXPECT_EQ(SingleWindowSocketPath(runtime, u"/:0"_s, {}, u"/home/a/.config/Velotool.ini"_s), base);
  EXPECT_TRUE(base.startsWith(runtime + u'/')) << base.toStdString();
  // A Unix socket address on Linux holds 108 bytes with the closing null, so the path may take 107
  // at most. The encoded bytes count, not the characters.
  EXPECT_LT(QFile::encodeName(base).size(), 108) << base.toStdString();
  // Each variant changes one argument of base, so an equal path points to the one input that was
  // left out of the name.
  for (const QString& other : {SingleWindowSocketPath(runtime, u"/:1"_s, {}, u"/home/a/.config/Velotool.ini"_s),
                               SingleWindowSocketPath(runtime, u"wayland-0/"_s, {}, u"/home/a/.config/Velotool.ini"_s),
                               SingleWindowSocketPath(runtime, u"/:0"_s, u"offscreen"_s, u"/home/a/.config/Velotool.ini"_s),
                               SingleWindowSocketPath(runtime, u"/:0"_s, {}, u"/home/a/Music/Velotool.ini"_s)}) {
    EXPECT_NE(other, base);
  }
}

// Without a runtime folder: one of the user's own in the temporary folder, and none when
// that folder is open to others.
TEST(SingleWindowSocketPath, WithoutARuntimeFolderTakesAPrivateOneInTheTemporaryFolder) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  // Null here means that the variable was not set, which the end of the test needs to tell from a
  // set but empty value.
  const QByteArray before = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(temporary.path()));
  const QString fallback = SingleWindowSocketPath({}, u"/:0"_s, {}, u"/x/Velotool.ini"_s);
  EXPECT_TRUE(fallback.startsWith(temporary.path() + u"/velotune-pro-"_s)) << fallback.toStdString();
  const QString folder = QFileInfo(fallback).path();
  EXPECT_EQ(QFile::permissions(folder) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
  // The folder from the first call now exists with wider rights. The same call has to answer with
  // an empty path instead of using it again.
  ASSERT_TRUE(QFile::setPermissions(folder, QFile::permissions(folder) | QFile::WriteOther | QFile::ReadOther));
  EXPECT_EQ(SingleWindowSocketPath({}, u"/:0"_s, {}, u"/x/Velotool.ini"_s), QString());
  // With no path there is no place to claim and no window to reach, so the start goes on by
  // itself.
  EXPECT_EQ(SingleWindow(QString()).ClaimOrHandOver({}), SingleWindow::Claim::Alone);
  if (before.isNull()) {
    qunsetenv("TMPDIR");
  } else {
    qputenv("TMPDIR", before);
  }
}

TEST(SingleWindow, SecondStartHandsItsFilesToTheOpenWindow) {
  vt::test::EnsureCoreApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString runtime = dir.filePath(u"run"_s);
  ASSERT_TRUE(QDir().mkpath(runtime));
  // Parent folders are made first, which "sub/b.wav" needs. The file closes when the lambda
  // returns, so its content is on disk before the second process looks for it.
  const auto write = [&dir](const QString& relative, const QByteArray& content) {
    QDir().mkpath(QFileInfo(dir.filePath(relative)).path());
    QFile file(dir.filePath(relative));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  };
  // The preferences file by the first rule: the one in the folder the start is made in.
  write(u"Velotool.ini"_s, "");
  write(u"a.wav"_s, "AUDIO");
  write(u"sub/b.wav"_s, "AUDIO");
  const QString prefsFile = vt::core::LocatePreferencesFile(dir.path(), QString(), QString());
  ASSERT_EQ(prefsFile, dir.filePath(u"Velotool.ini"_s));

  // This path must equal the one the second process works out for itself: no Wayland display and
  // DISPLAY ":99" give "/:99", and the platform, runtime folder and preferences file match its
  // environment and working folder. With any difference it would not find this window.
  SingleWindow window(SingleWindowSocketPath(runtime, u"/:99"_s, u"offscreen"_s, prefsFile));
  // The claim comes before the process starts; otherwise that process would find no window and
  // become one itself.
  ASSERT_EQ(window.ClaimOrHandOver({}), SingleWindow::Claim::Window);
  QList<HandOver> received;
  QObject::connect(&window, &SingleWindow::HandOverReceived, [&received](const HandOver& h) { received << h; });
  window.StartServing();

  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.remove(u"WAYLAND_DISPLAY"_s);
  environment.insert(u"DISPLAY"_s, u":99"_s);  // never connected to: the platform is offscreen
  environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
  environment.insert(u"XDG_RUNTIME_DIR"_s, runtime);
  environment.insert(u"XDG_ACTIVATION_TOKEN"_s, u"token-of-the-start"_s);
  environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"disabled:"_s);
  environment.insert(u"HOME"_s, dir.path());
  second.setProcessEnvironment(environment);
  second.setWorkingDirectory(dir.path());
  // The parameters are relative to the working folder set above: a file, a folder and a name that
  // does not exist.
  second.start(QStringLiteral(VT_BUILD_DIR "/velotool"), {u"a.wav"_s, u"sub"_s, u"missing.wav"_s});
  ASSERT_TRUE(second.waitForStarted(10000));
  const QDeadlineTimer deadline(120000);
  // The window lives in this thread, so its events must run while the process is alive. A blocking
  // wait for the end of the process would keep the hand-over from being received.
  while (second.state() != QProcess::NotRunning && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_EQ(second.state(), QProcess::NotRunning) << "the second start did not end";
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

  ASSERT_EQ(received.size(), 1);
  // The parameters arrive as typed: the folder is not expanded and the missing file is not
  // dropped. That is left to the receiving side, which needs the sender's folder to resolve them.
  EXPECT_EQ(received[0].Parameters, (QStringList{u"a.wav"_s, u"sub"_s, u"missing.wav"_s}));
  EXPECT_EQ(received[0].CurrentDir, dir.path());
  EXPECT_EQ(received[0].ActivationToken, "token-of-the-start");

  // The window reads it as a start's command line and adds the files in the background.
  vt::test::ScriptedFrontEnd front;
  vt::core::FileList list(
      [](const QString& path) -> std::optional<vt::core::ProbeResult> {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("AUDIO")) return std::nullopt;
        return vt::core::ProbeResult{};
      },
      front);
  vt::core::Preferences prefs;
  // The order matters: reading makes the request, walking fills in what was found and what is
  // missing, and reporting shows the latter. Here three parameters become two files, with "sub"
  // replaced by "sub/b.wav", and one message naming "missing.wav".
  HandOverRequest request = ReadHandOver(received[0].Parameters, received[0].CurrentDir, u'.', prefs, front, true);
  const QStringList files = WalkHandOver(request);
  ReportHandOverWalk(request, front);
  EXPECT_EQ(files, (QStringList{dir.filePath(u"a.wav"_s), dir.filePath(u"sub/b.wav"_s)}));
  ASSERT_EQ(front.Messages.size(), 1u);
  EXPECT_TRUE(front.Messages[0].Text.contains(dir.filePath(u"missing.wav"_s))) << front.Messages[0].Text.toStdString();
  bool finished = false;
  // Connected before the add begins, so that its end cannot be missed.
  QObject::connect(&list, &vt::core::FileList::AddFinished, [&finished] { finished = true; });
  list.AddItemsToFileListAsync(files);
  const QDeadlineTimer added(60000);
  while (!finished && !added.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  // Stops the test here if the add ran out of time, before rows that do not exist are read.
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Item(0).FilePath, files[0]);
  EXPECT_EQ(list.Item(1).FilePath, files[1]);
}

}  // namespace
