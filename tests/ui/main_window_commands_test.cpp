// The window's commands from the keyboard and the menus over a real list: the keys that must
// leave a selection alone, the list's context menu, sorting from the View menu, and Undo.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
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

TEST_F(MainWindowCommandsTest, ShiftF10OpensTheListsContextMenuAtTheCurrentEntry) {
  OpenWithFiles(3);
  vt::ui::FileListView* list = m_window->FileListWidget();
  m_window->State().SelectOnly(2);
  list->setFocus();
  QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr) << "no menu";
  EXPECT_EQ(popup->objectName(), u"pmMain"_s);
  const QRect row = list->visualRect(list->currentIndex());
  EXPECT_EQ(popup->pos(), list->viewport()->mapToGlobal(row.bottomLeft()));
  QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Alt+V, then the menu's mnemonics, as a keyboard user sorts.
void TypeInMenus(QWidget* window, const QList<Qt::Key>& keys) {
  QTest::keyClick(window, Qt::Key_V, Qt::AltModifier);
  for (const Qt::Key key : keys) {
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "no menu open for key " << key;
    QTest::keyClick(popup, key);
  }
  ASSERT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu stayed open";
}

TEST_F(MainWindowCommandsTest, TheViewMenuSortsByEachColumnAndReversesFromTheKeyboard) {
  Open();
  AddAndWait({MakeFile(u"b/2.mp3"_s, 225), MakeFile(u"c/1.mp3"_s, 600), MakeFile(u"a/3.mp3"_s, 59)});
  QHeaderView* header = m_window->FileListWidget()->header();
  const auto checked = [this](const char* name) {
    return m_window->findChild<QAction*>(QString::fromLatin1(name))->isChecked();
  };
  struct Step {
    QList<Qt::Key> keys;
    QStringList names;
    int column;
    Qt::SortOrder order;
  };
  const Step steps[] = {
      {{Qt::Key_S, Qt::Key_F}, {u"1.mp3"_s, u"2.mp3"_s, u"3.mp3"_s}, 0, Qt::AscendingOrder},  // File Name
      {{Qt::Key_S, Qt::Key_R}, {u"3.mp3"_s, u"2.mp3"_s, u"1.mp3"_s}, 0, Qt::DescendingOrder},  // reversed
      // Another column in the reversed direction; durations compare as text: "0:59" < "10:00" < "3:45".
      {{Qt::Key_S, Qt::Key_P}, {u"2.mp3"_s, u"1.mp3"_s, u"3.mp3"_s}, 1, Qt::DescendingOrder},
      {{Qt::Key_S, Qt::Key_R}, {u"3.mp3"_s, u"1.mp3"_s, u"2.mp3"_s}, 1, Qt::AscendingOrder},
      {{Qt::Key_S, Qt::Key_D}, {u"3.mp3"_s, u"2.mp3"_s, u"1.mp3"_s}, 3, Qt::AscendingOrder},  // Directory
  };
  for (const Step& step : steps) {
    TypeInMenus(m_window.get(), step.keys);
    EXPECT_EQ(Names(), step.names) << "column " << step.column;
    EXPECT_EQ(m_list.SortColumn(), step.column);
    EXPECT_EQ(m_list.SortOrder(), step.order);
    EXPECT_EQ(header->sortIndicatorSection(), step.column);
    EXPECT_EQ(header->sortIndicatorOrder(), step.order);
    EXPECT_TRUE(checked(qPrintable(u"miSortByColumn%1"_s.arg(step.column))));
    EXPECT_EQ(checked("miSortReverse"), step.order == Qt::DescendingOrder);
  }
  // A header click moves the marks too; an add, which leaves no column in order, clears them.
  ClickHeader(0);
  EXPECT_TRUE(checked("miSortByColumn0"));
  EXPECT_FALSE(checked("miSortByColumn3"));
  AddAndWait({MakeFile(u"d/0.mp3"_s)});
  for (const char* name : {"miSortByColumn0", "miSortByColumn1", "miSortByColumn2", "miSortByColumn3"})
    EXPECT_FALSE(checked(name)) << name;
}

TEST_F(MainWindowCommandsTest, CtrlZPutsBackWhatClearAndRemoveTookOut) {
  OpenWithFiles(4);
  m_list.SetSpeeds(1, 25, -3, 10);
  QAction* undo = m_window->Actions().actUndo;
  EXPECT_FALSE(undo->isEnabled());
  const QStringList all = Names();
  vt::ui::FileListView* list = m_window->FileListWidget();

  // Remove from List (Shift+Del) of two, then Ctrl+Z: back in place and selected.
  SelectRows({1, 3});
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(Names(), (QStringList{all[0], all[2]}));
  EXPECT_TRUE(undo->isEnabled());
  QTest::keyClick(list, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Names(), all);
  EXPECT_EQ(m_window->State().SelectedRows(), (QList<int>{1, 3}));
  EXPECT_EQ(m_list.Item(1).TempoScaling, 25);
  EXPECT_EQ(m_list.Item(1).PitchShifting, -3);
  EXPECT_FALSE(undo->isEnabled());

  // Clear List (Ctrl+N), then Edit > Undo.
  QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(m_list.Count(), 0);
  EXPECT_EQ(m_window->findChild<QLabel*>(u"stbMainPanel1"_s)->text(), u"Total files: 0"_s);
  undo->trigger();
  EXPECT_EQ(Names(), all);
  EXPECT_EQ(m_window->findChild<QLabel*>(u"stbMainPanel1"_s)->text(), u"Total files: 4"_s);
  EXPECT_EQ(m_list.Item(1).TempoScaling, 25);

  // In a text field Ctrl+Z is the field's own undo, never the list's.
  m_window->State().SelectOnly(0);
  QTest::keyClick(list, Qt::Key_Delete, Qt::ShiftModifier);
  m_window->State().SelectOnly(0);
  auto* title = m_window->findChild<QLineEdit*>(u"edTitle"_s);
  ASSERT_NE(title, nullptr);
  m_window->findChild<QTabWidget*>(u"pcRight"_s)->setCurrentWidget(m_window->TagsTab());
  title->setFocus();
  QTest::keyClicks(title, u"x"_s);
  QTest::keyClick(title, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(m_list.Count(), 3);
  EXPECT_TRUE(undo->isEnabled());

  // A run locks the list: no Undo until it is over.
  m_window->EnableDisableListControls(false);
  EXPECT_FALSE(undo->isEnabled());
  m_window->EnableDisableListControls(true);
  EXPECT_TRUE(undo->isEnabled());
}

}  // namespace
