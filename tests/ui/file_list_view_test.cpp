// The file list's columns in the window at its default size: all four are in view, the facts of
// a 5.1 file are not cut, and a long folder keeps both its start and its end.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <map>

#include "core/file_list.h"
#include "core/list_column_texts.h"
#include "core/preferences.h"
#include "tests/support/scripted_front_end.h"
#include "ui/file_list_view.h"
#include "ui/main_window.h"
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;
using vt::core::ListColumn;
using vt::core::ProbeResult;

class FileListColumnsTest : public testing::Test {
 protected:
  FileListColumnsTest()
      : m_list([](const QString&) -> std::optional<ProbeResult> { return ProbeResult{225, 448000, 48000, 6, {}}; },
               m_messages) {
    m_prefs.IniPath = m_dir.filePath(u"Velotool.ini"_s);
    m_window = std::make_unique<vt::ui::TfmMain>(m_list, m_prefs, m_frontEnd, true);
    m_window->show();  // at the size it gives itself
    QApplication::setActiveWindow(m_window.get());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  }
  ~FileListColumnsTest() override { m_window.reset(); }

  // A file in a folder of the test's own whose name is the letter repeated.
  void AddFileInFolderOf(QChar letter) {
    const QString folder = m_dir.filePath(QString(100, letter));
    EXPECT_TRUE(QDir().mkpath(folder));
    const QString path = folder + u"/song.mp3"_s;
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(m_list.AddItemsToFileList({path}).AddedCount, 1);
  }
  vt::ui::FileListView* View() const { return m_window->FileListWidget(); }
  int Width(ListColumn column) const { return View()->header()->sectionSize(int(column)); }

  QTemporaryDir m_dir;
  vt::test::ScriptedFrontEnd m_messages;
  vt::core::FileList m_list;
  vt::core::Preferences m_prefs;
  vt::ui::QtFrontEnd m_frontEnd;
  std::unique_ptr<vt::ui::TfmMain> m_window;
};

TEST_F(FileListColumnsTest, AllFourColumnsFitAndTheFactsOfA51FileAreWhole) {
  AddFileInFolderOf(u'b');
  QApplication::processEvents();
  const int room = View()->viewport()->width();
  int sum = 0;
  for (int column = 0; column < vt::core::kListColumnCount; ++column) sum += View()->header()->sectionSize(column);
  std::printf("[ figures  ] list %d px wide; columns %d + %d + %d + %d = %d px\n", room, Width(ListColumn::FileName),
              Width(ListColumn::Params), Width(ListColumn::Speed), Width(ListColumn::Directory), sum);
  EXPECT_LE(sum, room);
  for (const ListColumn column : {ListColumn::FileName, ListColumn::Directory}) EXPECT_GE(Width(column), 60);
  // The cell's text as drawn: its margins either side inside the column.
  const int margins = 2 * (View()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, View()) + 1);
  for (const ListColumn column : {ListColumn::Params, ListColumn::Speed}) {
    const QString text = vt::core::ColumnText(m_list.Item(0), int(column), u'.');
    EXPECT_GE(Width(column), View()->fontMetrics().horizontalAdvance(text) + margins) << text.toStdString();
  }
  EXPECT_TRUE(vt::core::ColumnText(m_list.Item(0), int(ListColumn::Params), u'.').endsWith(u"5.1 channels"_s));
}

TEST_F(FileListColumnsTest, ALongFolderIsElidedInTheMiddle) {
  // Two folders alike up to their last names (the test's own folder, then b... or d...): cut at
  // its end each would show the same start; cut at its start they would not begin alike.
  AddFileInFolderOf(u'b');
  AddFileInFolderOf(u'd');
  View()->clearSelection();
  View()->setCurrentIndex({});
  QApplication::processEvents();
  const QImage shot = View()->viewport()->grab().toImage();
  const QRect first = View()->visualRect(m_list.index(0, int(ListColumn::Directory)));
  const QRect second = View()->visualRect(m_list.index(1, int(ListColumn::Directory)));
  ASSERT_GE(first.width(), 60);
  ASSERT_LE(first.right(), shot.width());
  // Frames of the cells that differ from one row to the other, from the left.
  int firstDifferent = -1;
  for (int x = 0; x < first.width() && firstDifferent < 0; ++x) {
    for (int y = 0; y < first.height(); ++y) {
      if (shot.pixel(first.left() + x, first.top() + y) != shot.pixel(second.left() + x, second.top() + y)) {
        firstDifferent = x;
        break;
      }
    }
  }
  std::printf("[ figures  ] folder cells %d px wide, alike up to %d px\n", first.width(), firstDifferent);
  EXPECT_GE(firstDifferent, 12) << "the start of the path is not shown";
  EXPECT_GE(firstDifferent, 0) << "the end of the path is not shown";
}

}  // namespace
