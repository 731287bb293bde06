// Adds that name folders: the folders are scanned off the GUI thread while its loop keeps
// turning, and the list ends up as the scan on the GUI thread followed by a plain add gave it
// (same files, order and reports); adds made meanwhile queue behind; the list can go while a
// scan is still under way.
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/file_list.h"
#include "tests/support/core_application.h"
#include "core/scan_folder.h"
#include "tests/support/loop_stall_meter.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/stall_bound.h"
#include "tests/support/test_label.h"

using namespace vt::core;
using Rule = FileList::FolderRule;

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }


// "Decodes" every file whose name ends in .mp3 or .wav; the others are not recognised.
std::optional<ProbeResult> ProbeByName(const QString& path) {
  if (!path.endsWith(S(".mp3")) && !path.endsWith(S(".wav"))) return std::nullopt;
  ProbeResult r;
  r.Duration = 60;
  r.SampleRate = 44100;
  r.Channels = 2;
  return r;
}

// Holds every scan until the test opens it, and notes whether a scan ran on the GUI thread.
class HeldScan {
 public:
  QStringList operator()(const QString& folder, const std::atomic<bool>& stop) {
    // Held there, it would hang the test instead of failing it.
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
      m_onGuiThread.store(true);
      return ScanForSupportedAudioFiles(folder, false, nullptr, &stop);
    }
    {
      std::unique_lock lock(m_lock);
      ++m_entered;
      m_changed.notify_all();
      // The list's stop comes without a wake-up.
      while (!m_open && !stop.load()) m_changed.wait_for(lock, std::chrono::milliseconds(10));
    }
    return ScanForSupportedAudioFiles(folder, false, nullptr, &stop);
  }
  void Open() {
    const std::lock_guard lock(m_lock);
    m_open = true;
    m_changed.notify_all();
  }
  int Entered() {
    const std::lock_guard lock(m_lock);
    return m_entered;
  }
  [[nodiscard]] bool RanOnGuiThread() const { return m_onGuiThread.load(); }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_open = false;
  int m_entered = 0;
  std::atomic<bool> m_onGuiThread{false};
};

class FileListFolderAddTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { vt::test::EnsureCoreApplication(); }

  void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

  QString Make(const QString& relative) {
    const QString path = m_dir.filePath(relative);
    EXPECT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    return path;
  }
  QString Folder(const QString& relative) const { return m_dir.filePath(relative); }

  static QStringList Paths(const FileList& list) {
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) out.append(list.Item(i).FilePath);
    return out;
  }

  // Records what a list tells its window.
  struct Seen {
    std::vector<FileList::AddResult> Finished;
    std::vector<std::pair<int, int>> Progress;
    QStringList CountTexts;
    void Watch(FileList& list) {
      QObject::connect(&list, &FileList::AddFinished,
                       [this](const FileList::AddResult& r) { Finished.push_back(r); });
      QObject::connect(&list, &FileList::AddProgress, [this](int done, int total) { Progress.push_back({done, total}); });
      QObject::connect(&list, &FileList::CountTextChanged, [this](const QString& text) { CountTexts.append(text); });
    }
  };

  // The road before: each folder scanned on the calling thread, then one plain add per drop.
  struct Reference {
    vt::test::ScriptedFrontEnd FrontEnd;
    FileList List{ProbeByName, FrontEnd};
    void Add(const QStringList& paths, Rule rule) {
      QStringList files;
      for (const QString& path : paths) {
        if (QFileInfo(path).isDir()) {
          files.append(ScanForSupportedAudioFiles(path, false));
        } else if (rule == Rule::FileOrFolder) {
          files.append(path);
        }
      }
      if (!files.isEmpty()) (void)List.AddItemsToFileList(files);
    }
  };

  static void ExpectSameMessages(const vt::test::ScriptedFrontEnd& got, const vt::test::ScriptedFrontEnd& want) {
    QStringList texts;
    for (const auto& shown : got.Messages) texts.append(shown.Text);
    ASSERT_EQ(got.Messages.size(), want.Messages.size()) << texts.join(u'|').toStdString();
    for (std::size_t i = 0; i < got.Messages.size(); ++i) {
      EXPECT_EQ(got.Messages[i].Kind, want.Messages[i].Kind) << i;
      EXPECT_EQ(got.Messages[i].Text, want.Messages[i].Text) << i;
    }
  }

  QTemporaryDir m_dir;
};

// Adds made while a folder is scanned, by the kind of each add in the queue.
struct QueuedCase {
  const char* label;
  bool SecondIsFolderAdd;  // a second drop of a folder, or a plain add of files
};

class FolderScanQueueTest : public FileListFolderAddTest, public testing::WithParamInterface<QueuedCase> {};

TEST_P(FolderScanQueueTest, TheLoopTurnsWhileTheScanWaitsAndLaterAddsQueueBehindIt) {
  const QString before = Make(S("before.mp3"));
  Make(S("drop/b.mp3"));
  Make(S("drop/a.wav"));
  Make(S("drop/notes.txt"));  // not collected by the scan
  Make(S("drop/sub/c.mp3"));
  const QString text = Make(S("readme.txt"));
  const QString after = Make(S("after.mp3"));
  Make(S("second/d.mp3"));
  const QStringList firstDrop{before, Folder(S("drop")), text, before, after};
  const QStringList secondAdd =
      GetParam().SecondIsFolderAdd ? QStringList{Folder(S("second")), after} : QStringList{Make(S("plain.mp3")), after};

  // The scan and the records outlive the list, which waits for its scan thread.
  HeldScan scan;
  Seen seen;
  vt::test::ScriptedFrontEnd frontEnd;
  FileList list(ProbeByName, frontEnd);
  list.SetFolderScanFunction([&scan](const QString& folder, const std::atomic<bool>& stop) { return scan(folder, stop); });
  seen.Watch(list);

  list.AddWithFoldersAsync(firstDrop, Rule::FileOrFolder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return scan.Entered() == 1; }, 30000));
  // The scan is held: the loop still runs queued calls, and the add counts as under way.
  bool turned = false;
  QTimer::singleShot(0, [&turned] { turned = true; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return turned; }, 30000));
  EXPECT_TRUE(list.IsAdding());
  ASSERT_FALSE(seen.Progress.empty());
  EXPECT_LT(seen.Progress.back().first, seen.Progress.back().second);
  EXPECT_EQ(list.Count(), 0);
  if (GetParam().SecondIsFolderAdd) {
    list.AddWithFoldersAsync(secondAdd, Rule::FileOrFolder);
  } else {
    list.AddItemsToFileListAsync(secondAdd);
  }
  // The plain add's probes may be done; it still waits for the add before it.
  QTimer::singleShot(0, [&turned] { turned = false; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return !turned; }, 30000));
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(seen.Finished.empty());

  scan.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen.Finished.size() == 2 && !list.IsAdding(); }, 30000));
  EXPECT_FALSE(scan.RanOnGuiThread());
  EXPECT_EQ(seen.Progress.back().first, seen.Progress.back().second);

  Reference reference;
  reference.Add(firstDrop, Rule::FileOrFolder);
  reference.Add(secondAdd, Rule::FileOrFolder);
  EXPECT_EQ(Paths(list), Paths(reference.List));
  EXPECT_EQ(Paths(list).first(), before);
  ExpectSameMessages(frontEnd, reference.FrontEnd);
  EXPECT_EQ(seen.Finished[0].AddedCount, 5);
  EXPECT_EQ(seen.Finished[0].NotRecognized, QStringList{text});
  EXPECT_EQ(seen.Finished[1].AlreadyListed, QStringList{after});
  EXPECT_EQ(seen.CountTexts.back(), list.ItemCountText());
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderScanQueueTest,
                         testing::Values(QueuedCase{"second_folder_drop", true}, QueuedCase{"plain_add", false}),
                         vt::test::LabelOf());

// What each rule makes of a path, against the scan on the calling thread and a plain add.
struct RuleCase {
  const char* label;
  Rule FolderRule;
  std::vector<const char*> Named;  // under the test's folder
  bool LeavesNoTrace;  // no file at all: no count refresh, no report, no AddFinished
};

class FolderRuleTest : public FileListFolderAddTest, public testing::WithParamInterface<RuleCase> {};

TEST_P(FolderRuleTest, EndsAsTheScanOnTheCallingThreadDid) {
  Make(S("music/one.mp3"));
  Make(S("music/deep/two.wav"));
  Make(S("music/skip.txt"));
  Make(S("texts/readme.txt"));
  Make(S("loose.mp3"));
  Make(S("loose.txt"));
  QDir().mkpath(Folder(S("empty")));
  QStringList named;
  for (const char* n : GetParam().Named) named.append(Folder(S(n)));

  Seen seen;
  vt::test::ScriptedFrontEnd frontEnd;
  FileList list(ProbeByName, frontEnd);
  seen.Watch(list);
  list.AddWithFoldersAsync(named, GetParam().FolderRule);
  // An empty add queued behind it: its end is the end of everything before it.
  list.AddItemsToFileListAsync({});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.Finished.empty() && !list.IsAdding(); }, 30000));

  Reference reference;
  reference.Add(named, GetParam().FolderRule);
  EXPECT_EQ(Paths(list), Paths(reference.List));
  ExpectSameMessages(frontEnd, reference.FrontEnd);
  EXPECT_EQ(seen.Finished.size(), GetParam().LeavesNoTrace ? 1u : 2u);
  EXPECT_EQ(seen.Finished.back().AddedCount, 0);  // the empty add's
  // The empty add's own refresh is the only one when the folder add left no trace.
  if (GetParam().LeavesNoTrace) {
    EXPECT_EQ(seen.CountTexts.size(), 1);
  } else {
    EXPECT_GE(seen.CountTexts.size(), 2);
  }
  ASSERT_FALSE(seen.Progress.empty());
  EXPECT_EQ(seen.Progress.back().first, seen.Progress.back().second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderRuleTest,
    testing::Values(RuleCase{"folder", Rule::FoldersOnly, {"music"}, false},
                    RuleCase{"folder_without_audio", Rule::FoldersOnly, {"texts"}, true},
                    RuleCase{"empty_folder_dropped", Rule::FileOrFolder, {"empty"}, true},
                    RuleCase{"file_where_a_folder_is_wanted", Rule::FoldersOnly, {"loose.mp3"}, true},
                    RuleCase{"missing_folder", Rule::FoldersOnly, {"gone"}, true},
                    RuleCase{"files_and_folders_dropped", Rule::FileOrFolder, {"loose.txt", "music", "loose.mp3"}, false},
                    RuleCase{"a_folder_twice", Rule::FileOrFolder, {"music", "music"}, false}),
    vt::test::LabelOf());

// An add whose paths a search finds: the caller hears when they are found, on the GUI thread and
// before their entries; unlike a folder add it ends with AddFinished also when nothing is found,
// as a window waiting for it must learn that it is over.
TEST_F(FileListFolderAddTest, AFoundAddTellsWhenFoundAndEndsAlsoWhenEmpty) {
  const QString song = Make(S("song.mp3"));
  vt::test::ScriptedFrontEnd frontEnd;
  FileList list(ProbeByName, frontEnd);
  Seen seen;
  seen.Watch(list);
  std::atomic<bool> searchedOnGui{false};
  std::vector<int> countWhenFound;
  const auto search = [&](QStringList paths) {
    return [&searchedOnGui, paths](const std::atomic<bool>&) {
      if (QThread::currentThread() == QCoreApplication::instance()->thread()) searchedOnGui.store(true);
      return paths;
    };
  };
  list.AddFoundAsync(search({song}), [&] { countWhenFound.push_back(list.Count()); });
  list.AddFoundAsync(search({}), [&] { countWhenFound.push_back(list.Count()); });
  list.AddWithFoldersAsync({Folder(S("nothing here"))}, Rule::FoldersOnly);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !list.IsAdding(); }, 30000));
  EXPECT_FALSE(searchedOnGui.load());
  EXPECT_EQ(countWhenFound, (std::vector<int>{0, 1}));
  ASSERT_EQ(seen.Finished.size(), 2u);
  EXPECT_EQ(seen.Finished[0].AddedCount, 1);
  EXPECT_EQ(seen.Finished[1].AddedCount, 0);
  EXPECT_EQ(Paths(list), QStringList{song});
  EXPECT_TRUE(frontEnd.Messages.empty());
}

// The start-up's add waits for the folder add queued before it, scan included, and comes after.
TEST_F(FileListFolderAddTest, AnAddThatWaitsComesAfterAFolderAddStillScanning) {
  Make(S("music/one.mp3"));
  Make(S("music/two.mp3"));
  const QString later = Make(S("later.mp3"));
  vt::test::ScriptedFrontEnd frontEnd;
  FileList list(ProbeByName, frontEnd);
  list.AddWithFoldersAsync({Folder(S("music"))}, Rule::FoldersOnly);
  const FileList::AddResult result = list.AddItemsToFileList({later, Folder(S("music/one.mp3"))});
  EXPECT_EQ(result.AddedCount, 1);
  EXPECT_EQ(result.AlreadyListed, QStringList{Folder(S("music/one.mp3"))});
  EXPECT_EQ(Paths(list), (QStringList{Folder(S("music/one.mp3")), Folder(S("music/two.mp3")), later}));
  EXPECT_FALSE(list.IsAdding());
}

// A folder whose listing is slow (a network share) through the real walk: the loop never stalls
// while it is scanned and its many files come in.
TEST_F(FileListFolderAddTest, TheLoopNeverStallsWhileASlowFolderIsScanned) {
  for (int folder = 0; folder < 20; ++folder) {
    for (int file = 0; file < 50; ++file) {
      Make(QString::asprintf("share/f%02d/song%03d.mp3", folder, file));
    }
  }
  // Each folder's listing takes 20 ms, 400 ms in all: the GUI thread would stall for all of it.
  const auto slowScan = [](const QString& folder, const std::atomic<bool>& stop) {
    QStringList found;
    ScanFolder(folder, S("*.*"), true,
               [](const QString& in, const FolderEntry& entry, int, QStringList& list) {
                 if (entry.Name == S("song000.mp3")) QThread::msleep(20);
                 list.append(in + entry.Name);
                 return true;
               },
               0, found, nullptr, &stop);
    return found;
  };
  double longestStallMs = 0;
  // A virtual machine's host can take the processor away unseen, so a stall must show in each
  // of up to three scans to count (a stall of the design shows in every one).
  for (int attempt = 1; attempt <= 3; ++attempt) {
    vt::test::ScriptedFrontEnd frontEnd;
    FileList list(ProbeByName, frontEnd);
    list.SetFolderScanFunction(slowScan);
    vt::test::LoopStallMeter meter(2);
    meter.Start();
    list.AddWithFoldersAsync({Folder(S("share"))}, Rule::FoldersOnly);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.IsAdding(); }, 60000));
    meter.Stop();
    EXPECT_EQ(Paths(list), slowScan(Folder(S("share")), std::atomic<bool>{false}));
    EXPECT_EQ(list.Count(), 1000);
    longestStallMs = meter.LongestStallMs();
    std::printf("[ figures  ] scan %d: %.0f ms, longest gap %.1f ms, longest stall %.1f ms\n", attempt,
                meter.ElapsedMs(), meter.LongestGapMs(), longestStallMs);
    if (longestStallMs < vt::test::kLoopStallBoundMs) break;
  }
  EXPECT_LT(longestStallMs, vt::test::kLoopStallBoundMs) << "ms";
}

// The window closes while a folder is scanned: the list goes without waiting for the scan to
// end by itself, and nothing of the scan arrives afterwards.
TEST_F(FileListFolderAddTest, TheListCanGoWhileAFolderIsScanned) {
  QDir().mkpath(Folder(S("share")));
  std::atomic<bool> entered{false};
  std::atomic<bool> sawStop{false};
  Seen seen;
  vt::test::ScriptedFrontEnd frontEnd;
  auto list = std::make_unique<FileList>(ProbeByName, frontEnd);
  seen.Watch(*list);
  // Lists for a minute unless told to stop.
  list->SetFolderScanFunction([&](const QString& folder, const std::atomic<bool>& stop) {
    entered.store(true);
    for (int i = 0; i < 6000 && !stop.load(); ++i) QThread::msleep(10);
    sawStop.store(stop.load());
    return QStringList{folder + S("/late.mp3")};
  });
  list->AddWithFoldersAsync({Folder(S("share"))}, Rule::FoldersOnly);
  list->AddItemsToFileListAsync({Make(S("queued.mp3"))});
  ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 30000));
  list.reset();
  EXPECT_TRUE(sawStop.load());
  QCoreApplication::processEvents();
  EXPECT_TRUE(seen.Finished.empty());
  EXPECT_TRUE(frontEnd.Messages.empty());
}

}  // namespace
