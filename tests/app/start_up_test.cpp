// The start-up sequence over a real folder tree, with a stand-in probe (a file "decodes"
// when it begins with "AUDIO") and the scripted front end.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <optional>

#include "app/start_up.h"
#include "core/file_list.h"
#include "core/message_table.h"
#include "support/core_application.h"
#include "support/qt_printers.h"
#include "support/test_label.h"
#include "support/scripted_front_end.h"

namespace {

using namespace vt::app;
using namespace Qt::StringLiterals;
using vt::core::MessageKind;

std::optional<vt::core::ProbeResult> ProbeByContent(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("AUDIO")) return std::nullopt;
  return vt::core::ProbeResult{};
}

class StartUpTest : public testing::Test {
 protected:
  StartUpTest() : m_list(ProbeByContent, m_front) {
    m_steps.StartEngine = [this] {
      m_calls.append(u"engine"_s);
      return m_engine;
    };
    m_steps.PrepareWindow = [this](bool wma) { m_calls.append(wma ? u"prepare wma"_s : u"prepare"_s); };
    m_steps.AcceptDrops = [this] { m_calls.append(u"drops"_s); };
    m_steps.InitShellExtensionToggle = [this] { m_calls.append(u"toggle"_s); };
    m_steps.StartConversion = [this] {
      m_calls.append(u"convert %1"_s.arg(m_list.Count()));
      return m_exitCodeOfRun;
    };
  }

  QString Path(const QString& relative) const { return m_dir.filePath(relative); }

  // By default the content decodes whatever the name is, so a test passes other content to get a
  // file that the probe refuses. Missing parent folders are created.
  void File(const QString& relative, const QByteArray& content = "AUDIO") {
    const QString path = Path(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }

  // A file, and a folder tree of audio, text and a file that does not decode; notes.txt beside.
  void MixedTree() {
    File(u"a.mp3"_s);
    File(u"dir/b.ogg"_s);
    File(u"dir/notes.txt"_s);
    File(u"dir/sub/c.wav"_s);
    File(u"dir/sub/broken.mp3"_s, "junk");
    File(u"dir/sub/readme.md"_s);
    File(u"notes.txt"_s, "text");
  }

  // The current directory is passed in the context, so relative names resolve in the temporary
  // folder without changing the process's own directory.
  StartUpOutcome Run(const QStringList& parameters) {
    StartUpContext context;
    context.Parameters = parameters;
    context.CurrentDir = m_dir.path();
    context.Prefs = &m_prefs;
    context.Front = &m_front;
    context.List = &m_list;
    return RunStartUp(context, m_steps);
  }

  QStringList Listed() const {
    QStringList out;
    for (int i = 0; i < m_list.Count(); ++i) out.append(m_list.Item(i).FilePath);
    return out;
  }

  QTemporaryDir m_dir;
  vt::test::ScriptedFrontEnd m_front;
  vt::core::Preferences m_prefs;
  vt::core::FileList m_list;
  StartUpSteps m_steps;
  EngineStartResult m_engine = EngineFacts{};
  QStringList m_calls;
  int m_exitCodeOfRun = 1;  // what the stand-in conversion returns
};

TEST_F(StartUpTest, EngineFailureShowsItsErrorAndEndsWithCodeZero) {
  m_engine = vt::core::Failure{u"Couldn't plug in the AAC/MP4 decoder."_s};
  File(u"a.mp3"_s);
  const StartUpOutcome outcome = Run({u"-bogus"_s, u"-run"_s, Path(u"a.mp3"_s)});
  EXPECT_FALSE(outcome.ShowWindow);
  EXPECT_EQ(outcome.ExitCode, 0);
  EXPECT_FALSE(outcome.EngineStarted);
  EXPECT_EQ(m_calls, QStringList{u"engine"_s});  // nothing after it ran, not even the command line
  ASSERT_EQ(m_front.Messages.size(), 1u);
  EXPECT_EQ(m_front.Messages[0].Kind, MessageKind::Error);
  EXPECT_EQ(m_front.Messages[0].Text, u"Couldn't plug in the AAC/MP4 decoder."_s);
  EXPECT_EQ(m_list.Count(), 0);
}

TEST_F(StartUpTest, NoParametersOpenTheWindowWithAnEmptyList) {
  const StartUpOutcome outcome = Run({});
  EXPECT_TRUE(outcome.ShowWindow);
  EXPECT_EQ(m_calls, (QStringList{u"engine"_s, u"prepare wma"_s, u"drops"_s, u"toggle"_s}));
  EXPECT_TRUE(m_front.Messages.empty());
  EXPECT_EQ(m_list.ItemCountText(), u"Total files: 0"_s);
}

TEST_F(StartUpTest, FoldersFilesAndDuplicatesAreReportedOnceInOrder) {
  MixedTree();
  File(u"raw.bin"_s);
  const StartUpOutcome outcome = Run({Path(u"a.mp3"_s), Path(u"dir"_s) + u'/', Path(u"notes.txt"_s),
                                      Path(u"missing.mp3"_s), Path(u"raw.bin"_s), Path(u"a.mp3"_s)});
  EXPECT_TRUE(outcome.ShowWindow);
  EXPECT_EQ(Listed(), (QStringList{Path(u"a.mp3"_s), Path(u"dir/b.ogg"_s), Path(u"dir/sub/c.wav"_s),
                                   Path(u"raw.bin"_s)}));
  ASSERT_EQ(m_front.Messages.size(), 3u);
  EXPECT_EQ(m_front.Messages[0].Kind, MessageKind::Warning);
  EXPECT_EQ(m_front.Messages[0].Text,
            vt::core::Message(vt::core::MessageId::PathsMissing).arg(Path(u"missing.mp3"_s) + u"\r\n"_s));
  EXPECT_EQ(m_front.Messages[1].Kind, MessageKind::Warning);
  EXPECT_EQ(m_front.Messages[1].Text, u"These files were not recognized as supported audio formats:\r\n"_s +
                                          Path(u"dir/sub/broken.mp3"_s) + u"\r\n"_s + Path(u"notes.txt"_s) + u"\r\n"_s);
  EXPECT_EQ(m_front.Messages[2].Kind, MessageKind::Information);
  EXPECT_EQ(m_front.Messages[2].Text,
            u"These files already exist, therefore were not included in the list:\r\n"_s + Path(u"a.mp3"_s) + u"\r\n"_s);
}

TEST_F(StartUpTest, SpeedsGoIntoEveryAddedItem) {
  File(u"a.mp3"_s);
  File(u"b.mp3"_s);
  (void)Run({u"-tempo=12.5"_s, Path(u"a.mp3"_s), Path(u"b.mp3"_s)});
  ASSERT_EQ(m_list.Count(), 2);
  // The speeds that were not given stay at zero in both items.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(m_list.Item(i).TempoScaling, 12.5);
    EXPECT_EQ(m_list.Item(i).PitchShifting, 0.0);
    EXPECT_EQ(m_list.Item(i).PlaybackRate, 0.0);
  }
}

// A later start's speeds go into the entries of its own files, listed before or not, and
// no other; a start without speeds leaves the values that are there.
TEST_F(StartUpTest, HandedOverSpeedsGoIntoTheHandedOverFilesOnly) {
  File(u"listed.mp3"_s);
  File(u"other.mp3"_s);
  File(u"new.mp3"_s);
  (void)Run({u"-tempo=5"_s, Path(u"listed.mp3"_s), Path(u"other.mp3"_s)});
  HandOverRequest request =
      ReadHandOver({u"-pitch=-3"_s, u"-frequency=8"_s, u"listed.mp3"_s, u"new.mp3"_s}, m_dir.path(), u'.', m_prefs,
                   m_front, true);
  EXPECT_EQ(WalkHandOver(request), (QStringList{Path(u"listed.mp3"_s), Path(u"new.mp3"_s)}));
  EXPECT_EQ(request.Files, (QStringList{Path(u"listed.mp3"_s), Path(u"new.mp3"_s)}));
  (void)m_list.AddItemsToFileList(request.Files);
  ApplyHandOverSpeeds(request, m_list);
  ASSERT_EQ(Listed(), (QStringList{Path(u"listed.mp3"_s), Path(u"other.mp3"_s), Path(u"new.mp3"_s)}));
  const std::vector<vt::core::SpeedValues> wanted{{0, -3, 8}, {5, 0, 0}, {0, -3, 8}};
  for (int row = 0; row < 3; ++row) EXPECT_EQ(m_list.Item(row).Speeds(), wanted[std::size_t(row)]) << row;

  HandOverRequest withoutSpeeds = ReadHandOver({u"other.mp3"_s}, m_dir.path(), u'.', m_prefs, m_front, true);
  (void)WalkHandOver(withoutSpeeds);
  ApplyHandOverSpeeds(withoutSpeeds, m_list);
  EXPECT_EQ(m_list.Item(1).Speeds(), (vt::core::SpeedValues{5, 0, 0}));
}

// A hand-over's walk runs on the list's scan thread, yet it lists the same files with the same
// messages in the same order as the same command line at a start: the parse's, the walk's
// (too long, missing), then the add's; its warnings are shown on the GUI thread.
TEST_F(StartUpTest, HandOverWalkedInTheBackgroundEndsAsAStartDoes) {
  MixedTree();
  const QStringList parameters{u"-bogus"_s,
                               u"-tempo=7"_s,
                               Path(u"a.mp3"_s),
                               u"dir"_s,
                               Path(QString(296, u'n') + u".mp3"_s),
                               Path((QString(200, u'd') + u'/').repeated(25) + u"a.mp3"_s),
                               Path(u"notes.txt"_s),
                               Path(u"missing.mp3"_s),
                               Path(u"a.mp3"_s)};
  (void)Run(parameters);
  const QStringList startListed = Listed();
  const std::vector<QString> startEvents = m_front.Events;
  ASSERT_EQ(startEvents.size(), 6u);  // parse, two too long, missing, not recognised, already listed

  // The queued take-ins need an event loop.
  vt::test::EnsureCoreApplication();
  vt::test::ScriptedFrontEnd front;
  vt::core::FileList list(ProbeByContent, front);
  const HandOverAdd add =
      PrepareHandOverAdd(ReadHandOver(parameters, m_dir.path(), u'.', m_prefs, front, true), list, front);
  std::vector<QString> seen;  // the messages shown when the walk's warnings were asked for
  bool finished = false;
  QObject::connect(&list, &vt::core::FileList::AddFinished, [&finished] { finished = true; });
  list.AddFoundAsync(add.Walk, [&] {
    seen = front.Events;
    add.WhenWalked();
  });
  const QDeadlineTimer deadline(60000);
  while (!finished && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(finished);
  add.WhenIn();

  EXPECT_EQ(seen, std::vector<QString>{startEvents[0]});
  EXPECT_EQ(front.Events, startEvents);
  for (QThread* thread : front.Threads) EXPECT_EQ(thread, QThread::currentThread());
  ASSERT_EQ(list.Count(), startListed.size());
  for (int row = 0; row < list.Count(); ++row) {
    EXPECT_EQ(list.Item(row).FilePath, startListed[row]);
    EXPECT_EQ(list.Item(row).Speeds(), m_list.Item(row).Speeds()) << row;
  }
}

// A later start without paths only raises the window: there is nothing to walk or add.
TEST_F(StartUpTest, HandOverWithoutPathsHasNothingToWalk) {
  const HandOverAdd add = PrepareHandOverAdd(ReadHandOver({u"-tempo=5"_s}, m_dir.path(), u'.', m_prefs, m_front, true),
                                             m_list, m_front);
  EXPECT_FALSE(add.Walk);
  EXPECT_FALSE(add.WhenWalked);
  EXPECT_FALSE(add.WhenIn);
}

// Once the window's list goes the walk ends at once; what it found is not used.
TEST_F(StartUpTest, HandOverWalkEndsWhenStopped) {
  File(u"dir/a.mp3"_s);
  File(u"b.mp3"_s);
  HandOverRequest request =
      ReadHandOver({Path(u"dir"_s), Path(u"b.mp3"_s), Path(u"missing.mp3"_s)}, m_dir.path(), u'.', m_prefs, m_front, true);
  const std::atomic<bool> stop{true};
  EXPECT_EQ(WalkHandOver(request, &stop), QStringList{});
  EXPECT_EQ(request.Missing, QStringList{});
  EXPECT_EQ(WalkHandOver(request), (QStringList{Path(u"dir/a.mp3"_s), Path(u"b.mp3"_s)}));
}

TEST_F(StartUpTest, SpeedsWithoutFilesChangeNothing) {
  const StartUpOutcome outcome = Run({u"-tempo=12.5"_s, u"-pitch=2"_s, Path(u"none.mp3"_s)});
  EXPECT_TRUE(outcome.ShowWindow);
  EXPECT_EQ(m_list.Count(), 0);
  ASSERT_EQ(m_front.Messages.size(), 1u);  // the missing file is named
  EXPECT_EQ(m_front.Messages[0].Text, vt::core::Message(vt::core::MessageId::PathsMissing).arg(Path(u"none.mp3"_s) + u"\r\n"_s));
}

TEST_F(StartUpTest, RelativeListLinesAreLookedUpInTheCurrentFolder) {
  File(u"rel/a.mp3"_s);
  File(u"rel/folder/b.mp3"_s);
  QFile list(Path(u"VTL1.TMP"_s));
  ASSERT_TRUE(list.open(QIODevice::WriteOnly));
  list.write("rel/a.mp3\r\n\r\nrel/folder\r\nrel/nothing.mp3\r\n");
  list.close();
  // The test's folder is the temporary folder, so that the list counts as the hand-over's own.
  const QByteArray oldTmpDir = qgetenv("TMPDIR");
  const bool hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(Path(QString())));
  (void)Run({u"@"_s + list.fileName()});
  if (hadTmpDir) qputenv("TMPDIR", oldTmpDir);
  else qunsetenv("TMPDIR");
  EXPECT_EQ(Listed(), (QStringList{Path(u"rel/a.mp3"_s), Path(u"rel/folder/b.mp3"_s)}));
  ASSERT_EQ(m_front.Messages.size(), 1u);
  EXPECT_EQ(m_front.Messages[0].Text,
            vt::core::Message(vt::core::MessageId::PathsMissing).arg(Path(u"rel/nothing.mp3"_s) + u"\r\n"_s));
  EXPECT_FALSE(list.exists());
}

// The system's one error for both limits; the warning names the one that was passed.
struct TooLongCase {
  const char* label;
  QString tail;  // after the test's folder
  vt::core::MessageId expected;
};
class TooLongPathTest : public StartUpTest, public testing::WithParamInterface<TooLongCase> {};
TEST_P(TooLongPathTest, NamesTheLimitThatWasHit) {
  File(u"a.mp3"_s);
  const QString path = Path(GetParam().tail);
  (void)Run({path, Path(u"a.mp3"_s)});
  ASSERT_EQ(m_front.Messages.size(), 1u);
  EXPECT_EQ(m_front.Messages[0].Kind, MessageKind::Warning);
  EXPECT_EQ(m_front.Messages[0].Text, vt::core::Message(GetParam().expected).arg(path + u"\r\n"_s));
}
INSTANTIATE_TEST_SUITE_P(Cases, TooLongPathTest, testing::Values(
    TooLongCase{"name_of_300_bytes", QString(296, u'n') + u".mp3"_s, vt::core::MessageId::NamesTooLong},
    TooLongCase{"name_of_300_bytes_in_the_middle", QString(300, u'n') + u"/a.mp3"_s, vt::core::MessageId::NamesTooLong},
    TooLongCase{"two_byte_characters", QString(128, u'\u00e9') + u".mp3"_s, vt::core::MessageId::NamesTooLong},
    TooLongCase{"path_of_5000_bytes", (QString(200, u'd') + u'/').repeated(25) + u"a.mp3"_s,
                vt::core::MessageId::PathsTooLong}),
    vt::test::LabelOf());

TEST_F(StartUpTest, RunWithFilesConvertsWithoutTheWindow) {
  File(u"a.mp3"_s);
  // The exit code 1 comes from the conversion step, and "convert 1" shows that it ran last, with
  // one file in the list.
  const StartUpOutcome outcome = Run({u"-run"_s, Path(u"a.mp3"_s)});
  EXPECT_FALSE(outcome.ShowWindow);
  EXPECT_TRUE(outcome.CommandLineRun);
  EXPECT_EQ(outcome.ExitCode, 1);
  EXPECT_EQ(m_calls, (QStringList{u"engine"_s, u"prepare wma"_s, u"drops"_s, u"toggle"_s, u"convert 1"_s}));
}

// A script learns that nothing happened: no window, a word and an exit code of its own, unless a
// named file failed, which says more.
TEST_F(StartUpTest, RunWithoutFilesSaysNothingToConvert) {
  File(u"notes.txt"_s, "text");
  const StartUpOutcome outcome = Run({u"-run"_s, Path(u"notes.txt"_s)});
  EXPECT_FALSE(outcome.ShowWindow);
  EXPECT_TRUE(outcome.CommandLineRun);
  EXPECT_EQ(outcome.ExitCode, kExitSomeFailed);  // a named file was no audio
  EXPECT_FALSE(m_calls.contains(u"convert 0"_s));
  ASSERT_EQ(m_front.Messages.size(), 2u);
  EXPECT_EQ(m_front.Messages[1].Kind, MessageKind::Error);
  EXPECT_EQ(m_front.Messages[1].Text, u"Nothing to convert."_s);
  m_front.Messages.clear();
  EXPECT_EQ(Run({u"-run"_s}).ExitCode, kExitNothingToConvert);  // nothing named at all
  EXPECT_EQ(m_front.Messages.back().Text, u"Nothing to convert."_s);
  m_front.Messages.clear();
  ASSERT_TRUE(QDir().mkpath(Path(u"empty"_s)));
  EXPECT_EQ(Run({u"-run"_s, Path(u"empty"_s)}).ExitCode, kExitNothingToConvert);
  EXPECT_EQ(m_front.Messages.size(), 1u);
}

// A converted run still tells that a named path was left out.
TEST_F(StartUpTest, RunWithAMissingOrUnrecognisedPathEndsWithCode5) {
  File(u"a.mp3"_s);
  File(u"notes.txt"_s, "text");
  m_exitCodeOfRun = kExitOk;
  for (const QString& bad : {Path(u"missing.mp3"_s), Path(u"notes.txt"_s)}) {
    m_list.Clear();
    EXPECT_EQ(Run({u"-run"_s, Path(u"a.mp3"_s), bad}).ExitCode, kExitSomeFailed) << bad.toStdString();
  }
  m_list.Clear();
  EXPECT_EQ(Run({u"-run"_s, Path(u"a.mp3"_s)}).ExitCode, kExitOk);
}

TEST_F(StartUpTest, WithoutWindowsMediaScansSkipWmaButNamedFilesAreProbed) {
  m_engine = EngineFacts{.WmaSupported = false};
  File(u"d/x.wma"_s);
  File(u"y.wma"_s);
  const StartUpOutcome outcome = Run({Path(u"d"_s), Path(u"y.wma"_s)});
  EXPECT_FALSE(outcome.WmaSupported);
  EXPECT_EQ(m_calls.value(1), u"prepare"_s);
  EXPECT_EQ(Listed(), QStringList{Path(u"y.wma"_s)});
}

}  // namespace
