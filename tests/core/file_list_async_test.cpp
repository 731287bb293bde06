// The file list as a view sees it (cells, headers, icons, header clicks) and its adds on the
// probe pool: order by path whatever order the probes end in, queued adds, progress, and a
// GUI thread that never waits.
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "core/file_list.h"
#include "tests/support/core_application.h"
#include "tests/support/scripted_front_end.h"

using namespace vt::core;

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// A probe whose files are declared by the test; each probe of a path may be held until the
// test opens the gate, or delayed, so that probes end out of order.
class FakeProbe {
 public:
  void Decodable(const QString& path, std::uint32_t duration = 60) {
    ProbeResult r;
    r.Duration = duration;
    r.Bitrate = 128000;
    r.SampleRate = 44100;
    r.Channels = 2;
    m_decodable[path] = r;
  }
  void Delay(const QString& path, int ms) { m_delayMs[path] = ms; }
  void CloseGate() { m_gateOpen = false; }
  // Holds the probes of this path alone until Release.
  void Hold(const QString& path) { m_held.insert(path); }
  void Release() {
    {
      const std::lock_guard lock(m_lock);
      m_held.clear();
    }
    m_gate.notify_all();
  }
  void OpenGate() {
    {
      const std::lock_guard lock(m_lock);
      m_gateOpen = true;
    }
    m_gate.notify_all();
  }

  std::optional<ProbeResult> operator()(const QString& path) {
    const int running = ++m_running;
    int seen = m_maxRunning.load();
    while (running > seen && !m_maxRunning.compare_exchange_weak(seen, running)) {
    }
    {
      std::unique_lock lock(m_lock);
      m_gate.wait(lock, [&] { return m_gateOpen && m_held.count(path) == 0; });
      ++m_calls;
    }
    if (const auto d = m_delayMs.find(path); d != m_delayMs.end()) QThread::msleep(d->second);
    --m_running;
    const auto it = m_decodable.find(path);
    if (it == m_decodable.end()) return std::nullopt;
    return it->second;
  }

  int Calls() {
    const std::lock_guard lock(m_lock);
    return m_calls;
  }
  int MaxRunning() const { return m_maxRunning.load(); }

 private:
  std::map<QString, ProbeResult> m_decodable;  // not changed while probes run
  std::map<QString, int> m_delayMs;
  std::set<QString> m_held;  // guarded by m_lock once probes run
  std::mutex m_lock;
  std::condition_variable m_gate;
  bool m_gateOpen = true;
  int m_calls = 0;
  std::atomic<int> m_running{0};
  std::atomic<int> m_maxRunning{0};
};

class FileListAsyncTest : public testing::Test {
 protected:
  FileListAsyncTest()
      : m_list([this](const QString& path) { return m_probe(path); }, m_frontEnd),
        m_tester(&m_list, QAbstractItemModelTester::FailureReportingMode::Fatal) {
    QObject::connect(&m_list, &FileList::AddFinished, [this](const FileList::AddResult& r) { m_finished.push_back(r); });
    QObject::connect(&m_list, &FileList::AddProgress, [this](int done, int total) { m_progress.push_back({done, total}); });
  }
  // A failed ASSERT can leave a test with the gate still closed. This body runs before the members
  // are destroyed, so the list's destructor does not wait for probes that could never end.
  ~FileListAsyncTest() override { m_probe.OpenGate(); }

  static void SetUpTestSuite() { vt::test::EnsureCoreApplication(); }

  // Runs the event loop until that many adds have finished; false after a generous wait.
  bool WaitForAdds(std::size_t count) {
    // The count covers the finished adds since the fixture was built, synchronous ones included,
    // so a test that first adds synchronously has to count that add too.
    QElapsedTimer clock;
    clock.start();
    while (m_finished.size() < count && clock.elapsed() < 60000) {
      QEventLoop loop;
      // Ends the inner loop after 10 ms even if nothing arrives, so the outer condition and the 60
      // second limit are looked at again.
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return m_finished.size() >= count;
  }

  QStringList Paths() const {
    QStringList out;
    for (int i = 0; i < m_list.Count(); ++i) out.append(m_list.Item(i).FilePath);
    return out;
  }

  FakeProbe m_probe;
  vt::test::ScriptedFrontEnd m_frontEnd;
  FileList m_list;
  QAbstractItemModelTester m_tester;
  std::vector<FileList::AddResult> m_finished;
  std::vector<std::pair<int, int>> m_progress;
};

TEST_F(FileListAsyncTest, EntriesComeInPathOrderWhateverOrderTheProbesEnd) {
  QStringList paths;
  for (int i = 0; i < 12; ++i) {
    const QString path = S("/m/%1.mp3").arg(i);
    if (i != 4) m_probe.Decodable(path);
    // The delays fall from 180 ms for /m/0.mp3 to 15 ms for /m/11.mp3, so probes running side by
    // side tend to end in the reverse of the order given.
    m_probe.Delay(path, (12 - i) * 15);  // the first path takes longest
    paths.append(path);
  }
  // Index 7 lies behind the first /m/2.mp3 at index 2, so the later occurrence is the one that
  // must be reported as a duplicate.
  paths.insert(7, S("/m/2.mp3"));  // given twice
  m_list.AddItemsToFileListAsync(paths);
  ASSERT_TRUE(WaitForAdds(1));
  QStringList expected = paths;
  // The order expected is the order given, not an alphabetical one: /m/10.mp3 still follows
  // /m/9.mp3. The duplicate goes first, while its index is still 7.
  expected.removeAt(7);
  expected.removeOne(S("/m/4.mp3"));
  EXPECT_EQ(Paths(), expected);
  ASSERT_EQ(m_frontEnd.Messages.size(), 2u);
  EXPECT_EQ(m_frontEnd.Messages[0].Kind, MessageKind::Warning);
  EXPECT_EQ(m_frontEnd.Messages[0].Text,
            S("These files were not recognized as supported audio formats:\r\n/m/4.mp3\r\n"));
  EXPECT_EQ(m_frontEnd.Messages[1].Kind, MessageKind::Information);
  EXPECT_EQ(m_frontEnd.Messages[1].Text,
            S("These files already exist, therefore were not included in the list:\r\n/m/2.mp3\r\n"));
  // 13 paths were given; less one duplicate and one that does not decode, 11 are added.
  EXPECT_EQ(m_finished[0].AddedCount, 11);
  EXPECT_EQ(m_finished[0].FirstAddedRow, 0);
  EXPECT_FALSE(m_list.IsAdding());
  // With a single ideal thread the probes may run one by one, so an overlap is demanded only from
  // two threads up.
  if (QThread::idealThreadCount() > 1) {
    EXPECT_GT(m_probe.MaxRunning(), 1);
  }
}

TEST_F(FileListAsyncTest, ReturnsAtOnceAndTheEntriesComeLater) {
  m_probe.Decodable(S("/m/a.mp3"));
  m_probe.Decodable(S("/m/b.mp3"));
  // The gate closes before the add starts, so neither probe can slip through and the checks before
  // OpenGate do not depend on timing.
  m_probe.CloseGate();
  int firstAdded = -1;
  QObject::connect(&m_list, &FileList::FirstItemAdded, [&](int row) { firstAdded = row; });
  m_list.AddItemsToFileListAsync({S("/m/a.mp3"), S("/m/b.mp3")});
  // Every probe is held: the call came back without one having ended.
  EXPECT_EQ(m_probe.Calls(), 0);
  EXPECT_TRUE(m_list.IsAdding());
  // Delivers whatever is already queued for this thread. The list must stay empty even then,
  // because entries need probe results and both probes are still held.
  QCoreApplication::processEvents();
  EXPECT_EQ(m_list.Count(), 0);
  ASSERT_FALSE(m_progress.empty());
  EXPECT_EQ(m_progress.front(), std::make_pair(0, 2));
  m_probe.OpenGate();
  ASSERT_TRUE(WaitForAdds(1));
  EXPECT_EQ(Paths(), (QStringList{S("/m/a.mp3"), S("/m/b.mp3")}));
  EXPECT_EQ(firstAdded, 0);
  EXPECT_EQ(m_progress.back(), std::make_pair(2, 2));
  // Progress may repeat a value but must not go back, although the probes can end in either order.
  for (std::size_t i = 1; i < m_progress.size(); ++i) EXPECT_GE(m_progress[i].first, m_progress[i - 1].first);
  EXPECT_TRUE(m_frontEnd.Messages.empty());
}

TEST_F(FileListAsyncTest, QueuedAddsBehaveAsOneAfterTheOther) {
  for (const char* p : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}) m_probe.Decodable(S(p));
  // The probes of /m/b.mp3 and /m/c.mp3 can be done while /m/a.mp3 still sleeps. The second add's
  // results must then wait until the first add has been taken in.
  m_probe.Delay(S("/m/a.mp3"), 200);  // the first add ends long after the second's probes
  std::vector<int> firstAdded;
  QObject::connect(&m_list, &FileList::FirstItemAdded, [&](int row) { firstAdded.push_back(row); });
  m_list.AddItemsToFileListAsync({S("/m/a.mp3"), S("/m/b.mp3")});
  m_list.AddItemsToFileListAsync({S("/m/b.mp3"), S("/m/c.mp3")});
  // An empty add takes its place in the queue too and ends with its own AddFinished, which is why
  // three are awaited.
  m_list.AddItemsToFileListAsync({});
  ASSERT_TRUE(WaitForAdds(3));
  EXPECT_EQ(Paths(), (QStringList{S("/m/a.mp3"), S("/m/b.mp3"), S("/m/c.mp3")}));
  EXPECT_EQ(m_finished[0].AddedCount, 2);
  EXPECT_TRUE(m_finished[0].AlreadyListed.isEmpty());
  // The second add is checked against the list as the first one leaves it. /m/b.mp3 was not yet
  // listed when the call was made, but it is by the time its turn comes.
  EXPECT_EQ(m_finished[1].AlreadyListed, QStringList{S("/m/b.mp3")});
  EXPECT_EQ(m_finished[2].AddedCount, 0);
  // The first add starts at row 0. The second adds only /m/c.mp3, behind two entries, hence row 2;
  // the empty add announces no row.
  EXPECT_EQ(firstAdded, (std::vector<int>{0, 2}));
  ASSERT_EQ(m_frontEnd.Messages.size(), 1u);
  EXPECT_EQ(m_frontEnd.Messages[0].Kind, MessageKind::Information);
  // The total runs over the queued adds together: 2 + 2 + 0 paths. The duplicate counts as done
  // like the others.
  EXPECT_EQ(m_progress.back(), std::make_pair(4, 4));
}

TEST_F(FileListAsyncTest, ProgressStaysCurrentWhileAReportIsOpen) {
  QStringList second;
  for (int i = 0; i < 8; ++i) {
    second << S("/m/%1.mp3").arg(i);
    m_probe.Decodable(second.back());
    m_probe.Hold(second.back());  // probed only once the first add's report is open
  }
  second << S("/m/bad2.mp3");
  // Held too: whether its probe ends before the first report opens would be a race.
  m_probe.Hold(second.back());
  std::vector<std::pair<int, int>> atOpen;
  std::vector<std::pair<int, int>> whileOpen;
  m_frontEnd.WhileShowing = [&] {
    atOpen.push_back(m_progress.back());
    if (atOpen.size() > 1) return;
    const std::size_t before = m_progress.size();
    m_probe.Release();
    // Until the progress has counted every probe, which it must do while this report is open.
    QElapsedTimer clock;
    clock.start();
    while (m_progress.back() != std::make_pair(9, 10) && clock.elapsed() < 30000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    whileOpen.assign(m_progress.begin() + static_cast<std::ptrdiff_t>(before), m_progress.end());
  };
  m_list.AddItemsToFileListAsync({S("/m/bad.mp3")});
  m_list.AddItemsToFileListAsync(second);
  ASSERT_TRUE(WaitForAdds(2));
  ASSERT_EQ(atOpen.size(), 2u);
  EXPECT_EQ(atOpen[0], std::make_pair(1, 10));  // the first add; the second's probes are all held
  ASSERT_FALSE(whileOpen.empty()) << "no progress while the report was open";
  EXPECT_EQ(whileOpen.back(), std::make_pair(9, 10));  // all probed, short of the end: not in yet
  EXPECT_EQ(atOpen[1], std::make_pair(10, 10));  // the last add's own report: everything is in
  EXPECT_EQ(m_list.Count(), 8);
  EXPECT_EQ(m_progress.back(), std::make_pair(10, 10));
}

TEST_F(FileListAsyncTest, SynchronousAddWaitsForTheAddsQueuedBeforeIt) {
  m_probe.Decodable(S("/m/a.mp3"));
  m_probe.Delay(S("/m/a.mp3"), 100);
  m_list.AddItemsToFileListAsync({S("/m/a.mp3")});
  // No event loop is run by the test here, so the call itself has to see the earlier add through
  // before it can find the path already listed.
  const FileList::AddResult result = m_list.AddItemsToFileList({S("/m/a.mp3")});
  EXPECT_EQ(result.AlreadyListed, QStringList{S("/m/a.mp3")});
  EXPECT_EQ(Paths(), QStringList{S("/m/a.mp3")});
  // Both adds have emitted AddFinished by the time the call returns, the queued one first with its
  // one new entry.
  ASSERT_EQ(m_finished.size(), 2u);
  EXPECT_EQ(m_finished[0].AddedCount, 1);
  EXPECT_FALSE(m_list.IsAdding());
}

// A path listed when the add was queued is not probed, unless its entry leaves meanwhile.
TEST_F(FileListAsyncTest, AnEntryRemovedWhileTheAddComesInIsProbedAndAddedAfterAll) {
  for (const char* p : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}) m_probe.Decodable(S(p));
  (void)m_list.AddItemsToFileList({S("/m/a.mp3"), S("/m/c.mp3")});
  m_probe.CloseGate();
  m_list.AddItemsToFileListAsync({S("/m/b.mp3"), S("/m/a.mp3"), S("/m/c.mp3"), S("/m/a.mp3")});
  m_list.RemoveItems({0});
  m_probe.OpenGate();
  ASSERT_TRUE(WaitForAdds(2));
  EXPECT_EQ(Paths(), (QStringList{S("/m/c.mp3"), S("/m/b.mp3"), S("/m/a.mp3")}));
  EXPECT_EQ(m_finished[1].AddedCount, 2);
  EXPECT_EQ(m_finished[1].AlreadyListed, (QStringList{S("/m/c.mp3"), S("/m/a.mp3")}));
  EXPECT_EQ(m_probe.Calls(), 4);  // a and c, then b, then a once more
  EXPECT_EQ(m_progress.back(), std::make_pair(4, 4));
}

TEST_F(FileListAsyncTest, SortingWhileAnAddComesInIsClearedByTheAdd) {
  for (const char* p : {"/m/b.mp3", "/m/a.mp3", "/m/c.mp3"}) m_probe.Decodable(S(p));
  (void)m_list.AddItemsToFileList({S("/m/b.mp3"), S("/m/a.mp3")});
  m_probe.CloseGate();
  m_list.AddItemsToFileListAsync({S("/m/c.mp3")});
  // Sorting is allowed while an add is pending and takes effect at once on the two entries already
  // there, turning b, a into a, b.
  m_list.sort(0, Qt::AscendingOrder);
  EXPECT_EQ(m_list.SortColumn(), 0);
  m_probe.OpenGate();
  // Two, because the synchronous add at the start was the first to finish.
  ASSERT_TRUE(WaitForAdds(2));
  EXPECT_EQ(Paths(), (QStringList{S("/m/a.mp3"), S("/m/b.mp3"), S("/m/c.mp3")}));
  // -1 stands for no sort column: the new entry was appended at the end, so the list no longer
  // promises a sorted order.
  EXPECT_EQ(m_list.SortColumn(), -1);
}

TEST(FileListDestruction, DropsQueuedProbesAndWaitsForRunningOnes) {
  vt::test::EnsureCoreApplication();
  FakeProbe probe;
  vt::test::ScriptedFrontEnd frontEnd;
  QStringList paths;
  for (int i = 0; i < 500; ++i) paths.append(S("/m/%1.wav").arg(i));
  probe.CloseGate();
  auto list = std::make_unique<FileList>([&probe](const QString& path) { return probe(path); }, frontEnd);
  list->AddItemsToFileListAsync(paths);
  // The running probes are held at the gate until the destructor has dropped the others
  // (a second is ample for the destructor to get that far, even on a loaded machine).
  std::thread opener([&probe] {
    QThread::msleep(1000);
    probe.OpenGate();
  });
  list.reset();
  opener.join();
  EXPECT_LE(probe.Calls(), QThread::idealThreadCount());
  QCoreApplication::processEvents();  // a take-in posted before the end must not arrive
  EXPECT_TRUE(frontEnd.Messages.empty());
}

// ---- what a view asks ----

class FileListViewTest : public FileListAsyncTest {};

TEST_F(FileListViewTest, CellsHeadersAndIcons) {
  // 3723 seconds are 1 hour, 2 minutes and 3 seconds, which the Params cell shows as 1:02:03.
  m_probe.Decodable(S("/m/sub/a.mp3"), 3723);
  // The icon takes two steps: the path gives an index, here 3 for .mp3, and the decoration
  // function turns the index into what the view draws, here the text "icon 3".
  m_list.SetIconIndexFunction([](const QString& path) { return path.endsWith(S(".mp3")) ? 3 : 1; });
  m_list.SetDecorationFunction([](int index) { return QVariant(S("icon %1").arg(index)); });
  m_list.SetDecimalSeparator(u',');
  (void)m_list.AddItemsToFileList({S("/m/sub/a.mp3")});
  // After the row come tempo, pitch and playback rate. 10 shows as +10%, -2.5 as -2,5 with the
  // comma set above, and 0 as "orig".
  m_list.SetSpeeds(0, 10, -2.5, 0);
  EXPECT_EQ(m_list.columnCount(), 4);
  EXPECT_EQ(m_list.rowCount(), 1);
  EXPECT_EQ(m_list.rowCount(m_list.index(0, 0)), 0);  // flat
  const auto cell = [this](int column, int role = Qt::DisplayRole) { return m_list.data(m_list.index(0, column), role); };
  EXPECT_EQ(cell(0).toString(), S("a.mp3"));
  EXPECT_EQ(cell(1).toString(), S("1:02:03, 128 kbps, 44100 Hz, Stereo"));
  EXPECT_EQ(cell(2).toString(), S("T: +10%, P(K): -2,5 st, PR: orig"));
  EXPECT_EQ(cell(3).toString(), S("/m/sub/"));
  EXPECT_EQ(cell(0, Qt::DecorationRole).toString(), S("icon 3"));
  for (int column = 1; column < 4; ++column) EXPECT_FALSE(cell(column, Qt::DecorationRole).isValid());
  QStringList headers;
  for (int section = 0; section < 4; ++section) {
    headers.append(m_list.headerData(section, Qt::Horizontal).toString());
    // Header views read this role to choose the direction of the first click on a section.
    EXPECT_EQ(m_list.headerData(section, Qt::Horizontal, Qt::InitialSortOrderRole).toInt(), Qt::AscendingOrder);
  }
  EXPECT_EQ(headers, (QStringList{S("File Name"), S("Params"), S("Change Speed to"), S("Directory")}));
}

TEST_F(FileListViewTest, HeaderClicksSortByTheCellTexts) {
  // A default-constructed QLocale is the current default, kept here to be put back at the end.
  // Collation follows the default locale, so the expected orders hold only with one pinned.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  m_probe.Decodable(S("/m/x/long.mp3"), 600);
  m_probe.Decodable(S("/m/y/short.mp3"), 225);
  m_probe.Decodable(S("/m/a/mid.mp3"), 300);
  (void)m_list.AddItemsToFileList({S("/m/x/long.mp3"), S("/m/y/short.mp3"), S("/m/a/mid.mp3")});
  // The rows are still in the order added, so long.mp3 gets +2%, short.mp3 +10% and mid.mp3 -5%.
  m_list.SetTempoScaling(0, 2);
  m_list.SetTempoScaling(1, 10);
  m_list.SetTempoScaling(2, -5);
  const auto names = [this] {
    QStringList out;
    for (int row = 0; row < m_list.Count(); ++row) out.append(m_list.Item(row).FileName);
    return out;
  };
  // Durations compare as text: "10:00, ..." before "3:45, ...".
  m_list.SortByHeaderClick(1);
  // The cells start with 10:00, 3:45 and 5:00. As text "1" sorts before "3" and "3" before "5", so
  // the longest file comes first.
  EXPECT_EQ(names(), (QStringList{S("long.mp3"), S("short.mp3"), S("mid.mp3")}));
  // "T: +10%" before "T: +2%", and "-" before "+".
  m_list.SortByHeaderClick(2);
  EXPECT_EQ(names(), (QStringList{S("mid.mp3"), S("short.mp3"), S("long.mp3")}));
  EXPECT_EQ(m_list.SortOrder(), Qt::AscendingOrder);
  // The same column again flips; another column starts ascending.
  m_list.SortByHeaderClick(2);
  EXPECT_EQ(names(), (QStringList{S("long.mp3"), S("short.mp3"), S("mid.mp3")}));
  EXPECT_EQ(m_list.SortOrder(), Qt::DescendingOrder);
  m_list.SortByHeaderClick(3);
  // The directories are /m/a/, /m/x/ and /m/y/, so the order differs from both earlier ones and
  // shows that the new column was really used.
  EXPECT_EQ(names(), (QStringList{S("mid.mp3"), S("long.mp3"), S("short.mp3")}));
  EXPECT_EQ(m_list.SortOrder(), Qt::AscendingOrder);
  // A view without a sort column asks for column -1: nothing changes.
  m_list.sort(-1, Qt::AscendingOrder);
  EXPECT_EQ(m_list.SortColumn(), 3);
  // The default locale belongs to the whole process, so leaving the pinned one would change what
  // later tests see.
  QLocale::setDefault(before);
}

}  // namespace
