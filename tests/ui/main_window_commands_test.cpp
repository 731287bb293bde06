// The window's commands from the keyboard and the menus over a real list: the keys that must
// leave a selection alone, the list's context menu, sorting from the View menu, and Undo.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "tests/ui/main_window_list_fixture.h"
#include "ui/panel_state.h"

namespace {

class MainWindowCommandsTest : public MainWindowListTest {
 protected:
  void OpenWithFiles(int count) {
    Open();
    QStringList paths;
    for (int i = 1; i <= count; ++i) paths << MakeFile(u"%1.mp3"_s.arg(i), 60 + i);
    AddAndWait(paths);
  }
  void SelectRows(const QList<int>& rows) {
    m_window->State().SelectNone();
    for (const int row : rows) {
      m_window->FileListWidget()->selectionModel()->select(m_list.index(row, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
};

TEST_F(MainWindowCommandsTest, AltUpAndDownLeaveSeveralSelectedFilesSelected) {
  OpenWithFiles(4);
  vt::ui::FileListView* list = m_window->FileListWidget();
  SelectRows({0, 1, 2});
  list->setFocus();
  for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
    QTest::keyClick(list, key, Qt::AltModifier);
    EXPECT_EQ(m_window->State().SelectedRows(), (QList<int>{0, 1, 2})) << "key " << key;
  }
  // With one selected they step through the list.
  m_window->State().SelectOnly(1);
  QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(m_window->State().SelectedRows(), QList<int>{2});
  QTest::keyClick(list, Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(m_window->State().SelectedRows(), QList<int>{1});
}

}  // namespace
