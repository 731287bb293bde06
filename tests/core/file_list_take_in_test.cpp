// Adds that arrive while an earlier add is being taken in: from a slot on the list's own change
// signals, or while its report is shown. Nothing is lost, nothing is listed twice, the order
// of the adds is kept, and each add finishes once.
#include <gtest/gtest.h>

#include "tests/support/qt_printers.h"

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <optional>
#include <vector>

#include "core/file_list.h"
#include "tests/support/core_application.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/test_label.h"

using namespace vt::core;

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }


// Every path "decodes" but those ending in .txt.
std::optional<ProbeResult> Probe(const QString& path) {
  if (path.endsWith(S(".txt"))) return std::nullopt;
  ProbeResult r;
  r.Duration = 60;
  return r;
}

enum class Moment { RowsInserted, CountText, FirstItemAdded, AddFinished, ReportShown };
enum class Road { Queued, Waiting };

struct TakeInCase {
  const char* label;
  Moment When;
  Road How;
};

class FileListTakeInTest : public testing::TestWithParam<TakeInCase> {
 protected:
  static void SetUpTestSuite() { vt::test::EnsureCoreApplication(); }
};

TEST_P(FileListTakeInTest, AnAddMadeWhileAnotherIsTakenInComesAfterItWhole) {
  const TakeInCase& c = GetParam();
  // The first add has a file that is not recognised, so that a report is shown; the second
  // names one of the first's files again.
  const QStringList first{S("/m/1.mp3"), S("/m/2.mp3"), S("/m/notes.txt"), S("/m/3.mp3")};
  const QStringList second{S("/m/4.mp3"), S("/m/2.mp3"), S("/m/5.mp3")};

  std::vector<FileList::AddResult> finished;
  vt::test::ScriptedFrontEnd frontEnd;
  FileList list(Probe, frontEnd);
  bool made = false;
  std::optional<FileList::AddResult> waited;
  const std::function<void()> addSecond = [&] {
    if (made) return;
    made = true;
    if (c.How == Road::Queued) {
      list.AddItemsToFileListAsync(second);
    } else {
      waited = list.AddItemsToFileList(second);
    }
  };
  switch (c.When) {
    case Moment::RowsInserted: QObject::connect(&list, &FileList::rowsInserted, addSecond); break;
    case Moment::CountText: QObject::connect(&list, &FileList::CountTextChanged, addSecond); break;
    case Moment::FirstItemAdded: QObject::connect(&list, &FileList::FirstItemAdded, addSecond); break;
    case Moment::AddFinished: QObject::connect(&list, &FileList::AddFinished, addSecond); break;
    case Moment::ReportShown: frontEnd.WhileShowing = addSecond; break;
  }
  QObject::connect(&list, &FileList::AddFinished, [&](const FileList::AddResult& r) { finished.push_back(r); });

  list.AddItemsToFileListAsync(first);
  ASSERT_TRUE(QTest::qWaitFor([&] { return made && !list.IsAdding(); }, 30000));
  // A take-in still on its way finds nothing more to do.
  QCoreApplication::processEvents();

  QStringList paths;
  for (int row = 0; row < list.Count(); ++row) paths.append(list.Item(row).FilePath);
  EXPECT_EQ(paths, (QStringList{S("/m/1.mp3"), S("/m/2.mp3"), S("/m/3.mp3"), S("/m/4.mp3"), S("/m/5.mp3")}));
  ASSERT_EQ(finished.size(), 2u);
  // Which add finished first depends on where the second was made; each finished once.
  const auto& ofFirst = finished[0].AddedCount == 3 ? finished[0] : finished[1];
  const auto& ofSecond = finished[0].AddedCount == 3 ? finished[1] : finished[0];
  EXPECT_EQ(ofFirst.AddedCount, 3);
  EXPECT_EQ(ofFirst.NotRecognized, QStringList{S("/m/notes.txt")});
  EXPECT_EQ(ofSecond.AddedCount, 2);
  EXPECT_EQ(ofSecond.AlreadyListed, QStringList{S("/m/2.mp3")});
  if (waited) {
    EXPECT_EQ(waited->AddedCount, 2);
  }
  EXPECT_EQ(list.ItemCountText(), S("Total files: 5"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileListTakeInTest,
    testing::Values(TakeInCase{"rows_inserted_queued", Moment::RowsInserted, Road::Queued},
                    TakeInCase{"rows_inserted_waiting", Moment::RowsInserted, Road::Waiting},
                    TakeInCase{"count_text_queued", Moment::CountText, Road::Queued},
                    TakeInCase{"count_text_waiting", Moment::CountText, Road::Waiting},
                    TakeInCase{"first_item_queued", Moment::FirstItemAdded, Road::Queued},
                    TakeInCase{"first_item_waiting", Moment::FirstItemAdded, Road::Waiting},
                    TakeInCase{"add_finished_queued", Moment::AddFinished, Road::Queued},
                    TakeInCase{"add_finished_waiting", Moment::AddFinished, Road::Waiting},
                    TakeInCase{"report_shown_queued", Moment::ReportShown, Road::Queued},
                    TakeInCase{"report_shown_waiting", Moment::ReportShown, Road::Waiting}),
    vt::test::LabelOf());

}  // namespace
