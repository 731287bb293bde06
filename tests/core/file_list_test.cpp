/*
 * Drives FileList as a Qt model through adds, duplicate and failure reports, removal, undo, row
 * changes and sorting, with no real audio file involved. The fixture gives the list a probe that
 * answers from a map: a test first declares the paths that decode, then calls the list and
 * compares rows, returned results, shown messages and recorded signals. Spies count from the
 * moment they are made, so where one is built relative to the calls decides what its size means.
 * The undo tests run on the same fixture with a parameter for each way of removing entries.
 */
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLocale>
#include <QPersistentModelIndex>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "core/file_list.h"
#include "core/message_table.h"
#include "tests/support/scripted_front_end.h"

using namespace vt::core;

namespace {

// Records every emission of one signal with its arguments.
template <typename... Args>
struct Spy {
  // Args can't be deduced from the signal, so each use spells them out in the signal's own order.
  // The slot keeps this object's address and has no context object to end the connection, so a spy
  // must stay where it was built for as long as the list may emit that signal.
  template <typename Signal>
  Spy(FileList* list, Signal signal) {
    // The arguments are stored as a tuple, so a test can still inspect them after the emission has
    // ended.
    QObject::connect(list, signal, [this](Args... args) { Calls.push_back({args...}); });
  }
  std::size_t size() const { return Calls.size(); }
  std::vector<std::tuple<Args...>> Calls;
};

QString S(const char* text) { return QString::fromUtf8(text); }

// Files that "decode" are those the test declares; everything else fails to probe. The probe
// runs on the list's pool, so what it counts is guarded.
class FileListTest : public testing::Test {
 protected:
  // The lock covers the lookup as well as the counter. The count goes up before the lookup, so a
  // path that fails to probe is counted too; the test with many equal lines relies on that.
  FileListTest()
      : m_list([this](const QString& path) -> std::optional<ProbeResult> {
          const std::lock_guard lock(m_probeLock);
          ++m_probeCount[path];
          const auto it = m_decodable.find(path);
          if (it == m_decodable.end()) return std::nullopt;
          return it->second;
        }, m_frontEnd),
        m_tester(&m_list, QAbstractItemModelTester::FailureReportingMode::Fatal) {}

  // Writes the map without taking the lock, so call it only while no add is running. The title is
  // the path in upper case, which lets a test tell that tags came from the probe: "/m/sub/a.mp3"
  // gives "/M/SUB/A.MP3".
  void Decodable(const char* path, std::uint32_t duration = 60) {
    ProbeResult r;
    r.Duration = duration;
    r.Bitrate = 128000;
    r.SampleRate = 44100;
    r.Channels = 2;
    r.Tags.Title = S(path).toUpper();
    m_decodable[S(path)] = r;
  }

  QStringList Paths() const {
    QStringList out;
    for (int i = 0; i < m_list.Count(); ++i) out.append(m_list.Item(i).FilePath);
    return out;
  }

  QString Cell(int row, int column) const { return m_list.data(m_list.index(row, column)).toString(); }

  // The order of these members matters. The list's probe uses the lock and both maps, and the list
  // is handed the front end, so all four are built before the list and destroyed after it; the
  // tester comes last because it is given the finished list.
  std::mutex m_probeLock;
  std::map<QString, ProbeResult> m_decodable;
  std::map<QString, int> m_probeCount;
  vt::test::ScriptedFrontEnd m_frontEnd;
  FileList m_list;
  // Checks every signal and answer of the model against Qt's rules as the tests go.
  QAbstractItemModelTester m_tester;
};

// The probe sets only the title among the tags, so -1 is how an unset track number or year reads.
// The folder keeps its trailing slash, and the three speed values start at zero.
TEST_F(FileListTest, NewItemIsFilledFromPathAndProbe) {
  Decodable("/m/sub/a.mp3", 225);
  m_list.SetIconIndexFunction([](const QString&) { return 7; });
  const auto result = m_list.AddItemsToFileList({S("/m/sub/a.mp3")});
  EXPECT_EQ(result.AddedCount, 1);
  EXPECT_EQ(result.FirstAddedRow, 0);
  ASSERT_EQ(m_list.Count(), 1);
  const AudioFileItem& item = m_list.Item(0);
  EXPECT_EQ(item.FilePath, S("/m/sub/a.mp3"));
  EXPECT_EQ(item.FileName, S("a.mp3"));
  EXPECT_EQ(item.FileDir, S("/m/sub/"));
  EXPECT_EQ(item.Duration, 225u);
  EXPECT_EQ(item.Bitrate, 128000u);
  EXPECT_EQ(item.SampleRate, 44100u);
  EXPECT_EQ(item.Channels, 2u);
  EXPECT_EQ(item.TempoScaling, 0.0);
  EXPECT_EQ(item.PitchShifting, 0.0);
  EXPECT_EQ(item.PlaybackRate, 0.0);
  EXPECT_EQ(item.Tags.Title, S("/M/SUB/A.MP3"));
  EXPECT_EQ(item.Tags.TrackNo, -1);
  EXPECT_EQ(item.Tags.Year, -1);
  EXPECT_EQ(item.IconIndex, 7);
  EXPECT_TRUE(m_frontEnd.Messages.empty());
}

TEST_F(FileListTest, ReportsUnrecognisedThenAlreadyListedInOrder) {
  Decodable("/m/a.mp3");
  Decodable("/m/b.ogg");
  m_list.AddItemsToFileList({S("/m/b.ogg")});
  // Here a.mp3 is new and takes row 1, so only its second mention counts as already listed. That
  // mention comes after b.ogg, which is why b.ogg leads the second report.
  m_list.AddItemsToFileList({S("/m/a.mp3"), S("/m/notes.txt"), S("/m/b.ogg"), S("/m/a.mp3"), S("/m/x.bin")});
  EXPECT_EQ(Paths(), (QStringList{S("/m/b.ogg"), S("/m/a.mp3")}));
  ASSERT_EQ(m_frontEnd.Messages.size(), 2u);
  EXPECT_EQ(m_frontEnd.Messages[0].Kind, MessageKind::Warning);
  EXPECT_EQ(m_frontEnd.Messages[0].Text,
            S("These files were not recognized as supported audio formats:\r\n/m/notes.txt\r\n/m/x.bin\r\n"));
  EXPECT_EQ(m_frontEnd.Messages[1].Kind, MessageKind::Information);
  EXPECT_EQ(m_frontEnd.Messages[1].Text,
            S("These files already exist, therefore were not included in the list:\r\n/m/b.ogg\r\n/m/a.mp3\r\n"));
  // Duplicates are recognised before probing: each file is opened once.
  EXPECT_EQ(m_probeCount[S("/m/a.mp3")], 1);
  EXPECT_EQ(m_probeCount[S("/m/b.ogg")], 1);
}

TEST_F(FileListTest, AFileNamedAndFoundByAFolderScanIsReportedOnce) {
  Decodable("/m/a.mp3");
  m_list.AddItemsToFileList({S("/m/a.mp3")});
  // Named on their own, then again among what a scan of /m found.
  m_list.AddItemsToFileList({S("/m/bad.mp3"), S("/m/a.mp3"), S("/m/a.mp3"), S("/m/bad.mp3"), S("/m/x.ogg")});
  ASSERT_EQ(m_frontEnd.Messages.size(), 2u);
  EXPECT_EQ(m_frontEnd.Messages[0].Text,
            S("These files were not recognized as supported audio formats:\r\n/m/bad.mp3\r\n/m/x.ogg\r\n"));
  EXPECT_EQ(m_frontEnd.Messages[1].Text,
            S("These files already exist, therefore were not included in the list:\r\n/m/a.mp3\r\n"));
}

TEST_F(FileListTest, AListedPathIsNotProbedAgain) {
  Decodable("/m/a.mp3");
  m_list.AddItemsToFileList({S("/m/a.mp3")});
  // With the map empty, a second probe of this path would fail and put it among the unrecognised
  // files. The map may be changed without the lock here because the waiting add has already
  // returned.
  m_decodable.clear();  // the file broke after it was listed; its entry stays as it is
  const auto result = m_list.AddItemsToFileList({S("/m/a.mp3")});
  EXPECT_EQ(result.AlreadyListed, QStringList{S("/m/a.mp3")});
  EXPECT_TRUE(result.NotRecognized.isEmpty());
  EXPECT_EQ(m_probeCount[S("/m/a.mp3")], 1);
}

// A list file of many equal lines: each path is opened once and named once in each report.
TEST_F(FileListTest, APathNamedManyTimesIsProbedAndReportedOnce) {
  Decodable("/m/a.mp3");
  Decodable("/m/b.mp3");
  QStringList paths;
  for (int i = 0; i < 1000; ++i) paths << S("/m/a.mp3") << S("/m/bad.txt") << S("/m/b.mp3");
  const auto first = m_list.AddItemsToFileList(paths);
  EXPECT_EQ(Paths(), (QStringList{S("/m/a.mp3"), S("/m/b.mp3")}));
  EXPECT_EQ(first.NotRecognized, QStringList{S("/m/bad.txt")});
  // Both paths were new to the list, yet they are also reported as already listed, because the
  // same call names them again. A path's 999 further mentions shrink to one entry.
  EXPECT_EQ(first.AlreadyListed, (QStringList{S("/m/a.mp3"), S("/m/b.mp3")}));
  const auto again = m_list.AddItemsToFileList(paths);
  EXPECT_EQ(again.AddedCount, 0);
  EXPECT_EQ(again.AlreadyListed, (QStringList{S("/m/a.mp3"), S("/m/b.mp3")}));
  EXPECT_EQ(again.NotRecognized, QStringList{S("/m/bad.txt")});
  // A listed path is not probed by the second add, so a.mp3 and b.mp3 stay at 1. A failed path is
  // not remembered from one add to the next: bad.txt is probed once in each of the two calls.
  EXPECT_EQ(m_probeCount, (std::map<QString, int>{{S("/m/a.mp3"), 1}, {S("/m/b.mp3"), 1}, {S("/m/bad.txt"), 2}}));
}

// Paths are compared with case, so the second one is neither dropped nor reported as a duplicate.
TEST_F(FileListTest, PathsDifferingInCaseAreTwoEntries) {
  Decodable("/m/a.mp3");
  Decodable("/m/A.mp3");
  m_list.AddItemsToFileList({S("/m/a.mp3"), S("/m/A.mp3")});
  EXPECT_EQ(m_list.Count(), 2);
  EXPECT_TRUE(m_frontEnd.Messages.empty());
}

TEST_F(FileListTest, EmptyAddOnlyRefreshesTheCountText) {
  Spy<QString> count(&m_list, &FileList::CountTextChanged);
  Spy<int> first(&m_list, &FileList::FirstItemAdded);
  const auto result = m_list.AddItemsToFileList({});
  // With nothing added there is no first row, and -1 stands for that.
  EXPECT_EQ(result.FirstAddedRow, -1);
  ASSERT_EQ(count.size(), 1);
  EXPECT_EQ(std::get<0>(count.Calls[0]), S("Total files: 0"));
  EXPECT_EQ(first.size(), 0);
  EXPECT_TRUE(m_frontEnd.Messages.empty());
}

TEST_F(FileListTest, FirstAddedItemIsAnnouncedBeforeTheReports) {
  Decodable("/m/a.mp3");
  Decodable("/m/b.mp3");
  m_list.AddItemsToFileList({S("/m/a.mp3")});
  // Neither 99 nor -1 can come from the slot in this test, so a signal that was not emitted would
  // show up in the checks below.
  std::size_t messagesWhenAnnounced = 99;
  int announcedRow = -1;
  // The slot runs inside the add, so the message count it takes belongs to that very moment. The
  // duplicate a.mp3 does lead to one report, but only after row 1 has been announced.
  QObject::connect(&m_list, &FileList::FirstItemAdded, [&](int row) {
    announcedRow = row;
    messagesWhenAnnounced = m_frontEnd.Messages.size();
  });
  m_list.AddItemsToFileList({S("/m/a.mp3"), S("/m/b.mp3")});
  EXPECT_EQ(announcedRow, 1);
  EXPECT_EQ(messagesWhenAnnounced, 0u);
  EXPECT_EQ(m_frontEnd.Messages.size(), 1u);
}

TEST_F(FileListTest, RemovedFileCanBeAddedAgain) {
  Decodable("/m/a.mp3");
  Decodable("/m/b.mp3");
  Decodable("/m/c.mp3");
  Decodable("/m/d.mp3");
  m_list.AddItemsToFileList({S("/m/a.mp3"), S("/m/b.mp3"), S("/m/c.mp3"), S("/m/d.mp3")});
  Spy<QModelIndex, int, int> removed(&m_list, &FileList::rowsRemoved);
  Spy<QString> count(&m_list, &FileList::CountTextChanged);
  // The rows come unsorted and with 3 named twice. They are reduced to 0, 1 and 3 and removed as
  // two runs; taking the higher run first leaves the lower row numbers valid.
  m_list.RemoveItems({3, 0, 1, 3});
  EXPECT_EQ(Paths(), QStringList{S("/m/c.mp3")});
  // Last first: rows 3, then 0 to 1.
  ASSERT_EQ(removed.size(), 2);
  EXPECT_EQ(std::get<1>(removed.Calls[0]), 3);
  EXPECT_EQ(std::get<1>(removed.Calls[1]), 0);
  EXPECT_EQ(std::get<2>(removed.Calls[1]), 1);
  // Two runs were removed, but the count text is announced once for the whole call.
  ASSERT_EQ(count.size(), 1);
  EXPECT_EQ(std::get<0>(count.Calls[0]), S("Total files: 1"));
  EXPECT_FALSE(m_list.Contains(S("/m/a.mp3")));
  // The path must also have left the lookup of listed paths, or this add would report it as
  // already listed instead of appending it.
  m_list.AddItemsToFileList({S("/m/a.mp3")});
  EXPECT_TRUE(m_frontEnd.Messages.empty());
  EXPECT_EQ(Paths(), (QStringList{S("/m/c.mp3"), S("/m/a.mp3")}));
}

TEST_F(FileListTest, RemovingNothingChangesNothing) {
  Decodable("/m/a.mp3");
  m_list.AddItemsToFileList({S("/m/a.mp3")});
  Spy<QString> count(&m_list, &FileList::CountTextChanged);
  m_list.RemoveItems({});
  // Rows outside the list, below zero as well as past the end, are ignored without a signal.
  m_list.RemoveItems({5, -1});
  EXPECT_EQ(count.size(), 0);
  EXPECT_EQ(m_list.Count(), 1);
}

TEST_F(FileListTest, ClearEmptiesListAndIndex) {
  Decodable("/m/a.mp3");
  m_list.AddItemsToFileList({S("/m/a.mp3")});
  Spy<QString> count(&m_list, &FileList::CountTextChanged);
  m_list.Clear();
  EXPECT_EQ(m_list.Count(), 0);
  EXPECT_FALSE(m_list.Contains(S("/m/a.mp3")));
  ASSERT_EQ(count.size(), 1);
  EXPECT_EQ(std::get<0>(count.Calls[0]), S("Total files: 0"));
  m_list.Clear();
  // Clearing an empty list still announces the count text, unlike a removal that matches no row.
  EXPECT_EQ(count.size(), 2);
}

// Undo of the last removal: each case lists five files with their own speeds and tags, takes
// some out, and puts them back.
struct UndoCase {
  const char* label;
  std::function<void(FileList&)> remove;
  // Rows as they are numbered once the undo is done, in ascending order whatever order the removal
  // named them in.
  QList<int> restoredRows;
  QList<int> stillOut = {};  // rows of the five that an earlier removal took out for good
};
// GoogleTest picks this overload to print the parameter, so a failure shows the label.
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.label; }
// FileListTest already derives from testing::Test, so only the parameter interface is added here;
// testing::TestWithParam would bring in a second testing::Test base.
class FileListUndoTest : public FileListTest, public testing::WithParamInterface<UndoCase> {};

TEST_P(FileListUndoTest, PutsTheEntriesBackWhereTheyStoodWithTheirSpeedsAndTags) {
  QStringList paths;
  for (const char* p : {"/m/e.mp3", "/m/a.mp3", "/m/d.mp3", "/m/b.mp3", "/m/c.mp3"}) {
    Decodable(p);
    paths << S(p);
  }
  m_list.AddItemsToFileList(paths);
  for (int row = 0; row < m_list.Count(); ++row) {
    // The values depend on the row, so an entry restored to the wrong place shows up. Row 3 gets
    // 30, 1 and 15, for example, and row 0 gets 0, -2 and 0.
    m_list.SetSpeeds(row, row * 10.0, row - 2.0, row * 5.0);
    TTags tags = m_list.Item(row).Tags;
    tags.Comment = S("comment %1").arg(row);
    tags.TrackNo = row + 1;
    m_list.SetTags(row, tags);
  }
  // These are copies, since the removal takes the originals out of the list. For "last_of_two" row
  // 0 is left out, so four of the five entries are expected back.
  std::vector<AudioFileItem> before;
  for (int row = 0; row < m_list.Count(); ++row)
    if (!GetParam().stillOut.contains(row)) before.push_back(m_list.Item(row));
  const int kept = static_cast<int>(before.size());
  Spy<bool> available(&m_list, &FileList::UndoAvailableChanged);

  GetParam().remove(m_list);
  ASSERT_LT(m_list.Count(), kept);
  EXPECT_TRUE(m_list.CanUndoRemoval());
  // Made after the removal, so that only the undo's own count signal is recorded.
  Spy<QString> count(&m_list, &FileList::CountTextChanged);
  EXPECT_EQ(m_list.UndoRemoval(), GetParam().restoredRows);
  EXPECT_FALSE(m_list.CanUndoRemoval());
  ASSERT_EQ(m_list.Count(), kept);
  for (int row = 0; row < kept; ++row) {
    const AudioFileItem& item = m_list.Item(row);
    const AudioFileItem& was = before[static_cast<std::size_t>(row)];
    EXPECT_EQ(item.FilePath, was.FilePath) << row;
    EXPECT_EQ(item.TempoScaling, was.TempoScaling) << row;
    EXPECT_EQ(item.PitchShifting, was.PitchShifting) << row;
    EXPECT_EQ(item.PlaybackRate, was.PlaybackRate) << row;
    EXPECT_EQ(item.Tags, was.Tags) << row;
    EXPECT_TRUE(m_list.Contains(was.FilePath)) << row;
  }
  ASSERT_EQ(count.size(), 1u);
  EXPECT_EQ(std::get<0>(count.Calls[0]), S("Total files: %1").arg(kept));
  // This holds for "last_of_two" as well: its second removal leaves undo available as it was, so
  // no second true is sent. The spy has to exist before the removal to catch the first signal.
  ASSERT_EQ(available.size(), 2u);
  EXPECT_TRUE(std::get<0>(available.Calls[0]));
  EXPECT_FALSE(std::get<0>(available.Calls[1]));
  // Once undone there is nothing more to undo; a second call changes nothing.
  EXPECT_TRUE(m_list.UndoRemoval().isEmpty());
  EXPECT_EQ(m_list.Count(), kept);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, FileListUndoTest,
    testing::Values(UndoCase{"clear", [](FileList& l) { l.Clear(); }, {0, 1, 2, 3, 4}},
                    UndoCase{"remove_scattered", [](FileList& l) { l.RemoveItems({3, 0, 4}); }, {0, 3, 4}},
                    UndoCase{"remove_middle_run", [](FileList& l) { l.RemoveItems({2, 1}); }, {1, 2}},
                    // Only the last removal comes back: the first one's entry stays out.
                    UndoCase{"last_of_two",
                             [](FileList& l) {
                               // The first call takes e.mp3 out for good. The second takes a.mp3,
                               // which has moved up to row 0, and that is the entry the undo
                               // brings back.
                               l.RemoveItems({0});
                               l.RemoveItems({0});
                             },
                             {0},
                             {0}}),
    [](const testing::TestParamInfo<UndoCase>& param) { return std::string(param.param.label); });

TEST_F(FileListTest, AnAddOrASortEndsTheUndoOfTheLastRemovalAndARemovalOfNothingKeepsIt) {
  for (const char* p : {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"}) Decodable(p);
  m_list.AddItemsToFileList({S("/m/a.mp3"), S("/m/b.mp3")});
  EXPECT_FALSE(m_list.CanUndoRemoval());
  m_list.RemoveItems({0});
  m_list.RemoveItems({7});   // no such row
  m_list.AddItemsToFileList({S("/m/nothing.mp3")});  // brings nothing in
  EXPECT_TRUE(m_list.CanUndoRemoval());
  // This add does bring a file in, and that drops the remembered removal: a.mp3 stays out and the
  // undo below returns no rows.
  m_list.AddItemsToFileList({S("/m/c.mp3")});
  EXPECT_FALSE(m_list.CanUndoRemoval());
  EXPECT_TRUE(m_list.UndoRemoval().isEmpty());
  EXPECT_EQ(Paths(), (QStringList{S("/m/b.mp3"), S("/m/c.mp3")}));
  m_list.Clear();
  m_list.Clear();  // of an empty list: the first Clear's entries still come back
  EXPECT_TRUE(m_list.CanUndoRemoval());
  (void)m_list.UndoRemoval();
  m_list.RemoveItems({1});
  // Only one entry is left, so the sort can't move anything, yet it still ends the undo and c.mp3
  // stays out.
  m_list.sort(0, Qt::DescendingOrder);
  EXPECT_FALSE(m_list.CanUndoRemoval());
  EXPECT_EQ(Paths(), QStringList{S("/m/b.mp3")});
}

TEST_F(FileListTest, ChangesAreAnnouncedPerRow) {
  Decodable("/m/a.mp3");
  Decodable("/m/b.mp3");
  m_list.AddItemsToFileList({S("/m/a.mp3"), S("/m/b.mp3")});
  Spy<QModelIndex, QModelIndex, QList<int>> changed(&m_list, &FileList::dataChanged);
  m_list.SetSpeeds(1, 12.5, -1.5, 3);
  TTags tags;
  tags.Title = S("T");
  m_list.SetTags(0, tags);
  ASSERT_EQ(changed.size(), 2);
  // The whole row: every column's text may change.
  EXPECT_EQ(std::get<0>(changed.Calls[0]), m_list.index(1, 0));
  EXPECT_EQ(std::get<1>(changed.Calls[0]), m_list.index(1, 3));
  EXPECT_EQ(std::get<0>(changed.Calls[1]).row(), 0);
  // The text shows 12.5 as +12%, while the item itself keeps the full value, as the next check
  // confirms.
  EXPECT_EQ(Cell(1, 2), S("T: +12%, P(K): -1.5 st, PR: +3%"));
  EXPECT_EQ(m_list.Item(1).TempoScaling, 12.5);
  EXPECT_EQ(m_list.Item(1).PitchShifting, -1.5);
  EXPECT_EQ(m_list.Item(1).PlaybackRate, 3.0);
  EXPECT_EQ(m_list.Item(0).Tags.Title, S("T"));
}

TEST_F(FileListTest, SortsByColumnTextAndAddingClearsTheSortColumn) {
  // Six paths are declared but five are added; d.mp3 is kept for the add made after the sort.
  for (const char* p : {"/m/b.mp3", "/m/C.mp3", "/m/a.mp3", "/m/d.mp3", "/m/T10.mp3", "/m/T2.mp3"}) Decodable(p);
  m_list.AddItemsToFileList({S("/m/b.mp3"), S("/m/T10.mp3"), S("/m/C.mp3"), S("/m/T2.mp3"), S("/m/a.mp3")});
  // Collation follows the user's locale; pin one for the test.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  // Persistent indexes (a view's selection) follow their entries to the new rows.
  std::vector<QPersistentModelIndex> held;
  for (int row = 0; row < m_list.Count(); ++row) held.emplace_back(m_list.index(row, 1));
  Spy<QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint> layout(&m_list, &FileList::layoutChanged);
  Spy<int, Qt::SortOrder> sortColumn(&m_list, &FileList::SortColumnChanged);
  m_list.sort(0, Qt::AscendingOrder);
  // Case does not separate the names, so C follows b. Digits are compared as text, not as numbers,
  // which puts T10 before T2.
  EXPECT_EQ(Paths(), (QStringList{S("/m/a.mp3"), S("/m/b.mp3"), S("/m/C.mp3"), S("/m/T10.mp3"), S("/m/T2.mp3")}));
  EXPECT_EQ(m_list.SortColumn(), 0);
  ASSERT_EQ(layout.size(), 1);
  std::vector<int> heldRows;
  for (const auto& index : held) heldRows.push_back(index.row());
  // One entry for each old row: b.mp3 went from 0 to 1, T10 from 1 to 3, C stayed at 2, T2 went
  // from 3 to 4 and a.mp3 from 4 to 0.
  EXPECT_EQ(heldRows, (std::vector<int>{1, 3, 2, 4, 0}));
  EXPECT_EQ(held[0].column(), 1);
  ASSERT_EQ(sortColumn.size(), 1);
  EXPECT_EQ(sortColumn.Calls[0], std::make_tuple(0, Qt::AscendingOrder));
  m_list.sort(0, Qt::DescendingOrder);
  EXPECT_EQ(Paths(), (QStringList{S("/m/T2.mp3"), S("/m/T10.mp3"), S("/m/C.mp3"), S("/m/b.mp3"), S("/m/a.mp3")}));
  EXPECT_EQ(m_list.SortOrder(), Qt::DescendingOrder);
  // The row accessors and the index follow the new order.
  EXPECT_TRUE(m_list.Contains(S("/m/b.mp3")));
  m_list.AddItemsToFileList({S("/m/d.mp3")});
  EXPECT_EQ(m_list.SortColumn(), -1);
  // The new file goes to the end rather than to its sorted place, which in descending order would
  // be row 2, between T10 and C. The list is then no longer sorted, so the sort column reads -1.
  EXPECT_EQ(m_list.Item(5).FilePath, S("/m/d.mp3"));
  // The default locale is shared by the whole process, so the earlier one is put back for later
  // tests.
  QLocale::setDefault(before);
}

TEST_F(FileListTest, NothingAddedKeepsTheSortColumn) {
  Decodable("/m/a.mp3");
  m_list.AddItemsToFileList({S("/m/a.mp3")});
  m_list.sort(3, Qt::AscendingOrder);
  // One path is a duplicate and the other fails to probe, so no row is added and the order is
  // still that of column 3.
  m_list.AddItemsToFileList({S("/m/a.mp3"), S("/m/none")});
  EXPECT_EQ(m_list.SortColumn(), 3);
}

}  // namespace
