// The Tags tab over a real file list and selection, driven by keys and clicks.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <map>
#include <memory>

#include "core/file_list.h"
#include "tests/support/scripted_front_end.h"
#include "tests/ui/assistive_tool.h"
#include "ui/panel_state.h"
#include "ui/tags_panel.h"

namespace {

using namespace Qt::StringLiterals;
using vt::core::TTags;

// The list, the selection state and the panel are the real ones; only the probing of files is
// replaced, by a look-up in m_tagsOf. A test fills the list through List, selects a row, works the
// fields with keys or clicks, and reads the result from the list through ItemTags.
class TagsPanelTest : public testing::Test {
 protected:
  TagsPanelTest()
      : m_list([this](const QString& path) -> std::optional<vt::core::ProbeResult> {
          // Runs while files are being added, so a path must be in m_tagsOf before it is handed to
          // the list. An unknown path gives no result.
          const auto it = m_tagsOf.find(path);
          if (it == m_tagsOf.end()) return std::nullopt;
          vt::core::ProbeResult r;
          // Duration, rate and channels are the same for every file, as these tests look at the
          // tags alone.
          r.Duration = 60;
          r.SampleRate = 44100;
          r.Channels = 2;
          r.Tags = it->second;
          return r;
        }, m_frontEnd),
        m_state(m_list) {
    m_view = new QTreeView(&m_host);
    // setModel gives the view a new selection model, so it comes before m_state gets to know the
    // view.
    m_view->setModel(&m_list);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_state.SetView(m_view);
    m_prompt = new QLabel(u"prompt"_s, &m_host);
    // The host widget is the parent and deletes view, prompt and panel. It is declared after the
    // list and the state, so it goes before them.
    m_panel = new vt::ui::TagsPanel(m_state, m_next, m_prev, m_prompt, &m_host);
    auto* layout = new QHBoxLayout(&m_host);
    layout->addWidget(m_view);
    layout->addWidget(m_prompt);
    layout->addWidget(m_panel);
    m_host.addAction(&m_next);
    m_host.addAction(&m_prev);
    // Setting the focus takes effect in a shown window, and the typing helpers below rely on it.
    m_host.show();
  }

  // Lists one file per tag record, in order.
  void List(const std::vector<TTags>& tags) {
    QStringList paths;
    for (std::size_t i = 0; i < tags.size(); ++i) {
      // The paths are made up, with no files behind them. Numbering starts at 1 on each call, so a
      // second call in one test would repeat the same paths.
      const QString path = u"/music/%1.mp3"_s.arg(i + 1);
      m_tagsOf[path] = tags[i];
      paths << path;
    }
    const auto result = m_list.AddItemsToFileList(paths);
    ASSERT_EQ(result.AddedCount, static_cast<int>(tags.size()));
  }
  // -1 stands for no track number or no year and shows as an empty field. Artist and album are
  // left empty for the test to fill.
  static TTags Tags(const char* title, int trackNo = -1, int year = -1, const char* comment = "") {
    TTags t;
    t.Title = QString::fromUtf8(title);
    t.TrackNo = trackNo;
    t.Year = year;
    t.Comment = QString::fromUtf8(comment);
    return t;
  }
  // Replaces the selection; rows selected before are dropped.
  void Select(int row) { m_state.SelectOnly(row); }
  const TTags& ItemTags(int row) const { return m_list.Item(row).Tags; }
  template <typename T>
  T* Child(const char* name) const {
    T* child = m_panel->findChild<T*>(QString::fromUtf8(name));
    // A wrong name is reported here and null is returned, since ASSERT does not work in a function
    // with a return value.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QLineEdit* Edit(const char* name) const { return Child<QLineEdit>(name); }
  void Click(const char* button) const { Child<QPushButton>(button)->click(); }
  // Types into a field as the user would: it gets the focus first.
  static void Type(QWidget* field, const QString& text) {
    field->setFocus();
    // The text goes in at the cursor, which stands at the end after the field was filled: typing
    // "r" into "Same" gives "Samer". Selected text is replaced.
    QTest::keyClicks(field, text);
  }
  // Selects the whole text and deletes it in one go.
  static void ClearByDelete(QLineEdit* field) {
    field->setFocus();
    field->selectAll();
    // One key press removes everything, so the field goes from full to empty without shorter
    // values between.
    QTest::keyClick(field, Qt::Key_Delete);
  }
  // Each press is an edit of its own, so each shorter text passes through the panel and may be
  // stored.
  static void Backspaces(QWidget* field, int count) {
    field->setFocus();
    for (int i = 0; i < count; ++i) QTest::keyClick(field, Qt::Key_Backspace);
  }

  // Declared before the list, whose probe function reads it, so it also outlives the list.
  std::map<QString, TTags> m_tagsOf;
  vt::test::ScriptedFrontEnd m_frontEnd;
  vt::core::FileList m_list;
  vt::ui::PanelState m_state;
  QWidget m_host;
  QTreeView* m_view = nullptr;
  QLabel* m_prompt = nullptr;
  QAction m_next{u"Next"_s};
  QAction m_prev{u"Prev"_s};
  vt::ui::TagsPanel* m_panel = nullptr;
};

TEST_F(TagsPanelTest, FieldsShowOnlyForASingleSelection) {
  List({Tags("a"), Tags("b")});
  // isHidden asks whether the widget itself was hidden, so the answer does not depend on its
  // parents being visible.
  const auto fieldsShown = [this] { return !Child<QWidget>("pnTagFields")->isHidden(); };
  EXPECT_FALSE(fieldsShown());
  EXPECT_FALSE(m_prompt->isHidden());
  EXPECT_FALSE(m_next.isEnabled());
  EXPECT_FALSE(m_prev.isEnabled());

  Select(1);
  EXPECT_TRUE(fieldsShown());
  EXPECT_TRUE(m_prompt->isHidden());
  EXPECT_TRUE(m_next.isEnabled());
  EXPECT_TRUE(Child<QPushButton>("btNext")->isEnabled());
  EXPECT_EQ(Edit("edTitle")->text(), u"b"_s);

  m_state.SelectAll();
  EXPECT_FALSE(fieldsShown());
  EXPECT_FALSE(m_prompt->isHidden());
  EXPECT_FALSE(m_prev.isEnabled());
  EXPECT_FALSE(Child<QPushButton>("btPrev")->isEnabled());

  // Select First with two selected adds to the selection; the fields stay hidden.
  m_state.SelectNone();
  Select(1);
  // Adds row 0 through the selection model, because Select would drop row 1.
  m_view->selectionModel()->select(m_list.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  m_state.SelectFirst();
  EXPECT_EQ(m_state.SelectedCount(), 2);
  EXPECT_FALSE(fieldsShown());
}

TEST_F(TagsPanelTest, FillingStoresNothingAndTheDesignYearNeverReachesAnItem) {
  TTags full = Tags("Title", 4, 2003, "note");
  full.Artist = u"Artist"_s;
  full.Album = u"Album"_s;
  List({Tags(""), full});
  // Every change of an item is announced by dataChanged, so a count of 0 proves that filling the
  // fields wrote nothing back.
  QSignalSpy changed(&m_list, &QAbstractItemModel::dataChanged);
  Select(0);
  EXPECT_EQ(Edit("edYear")->text(), QString());
  Select(1);
  // Row 0 is filled a second time after a file with full tags, so anything left over from that
  // file would show.
  Select(0);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(ItemTags(0), Tags(""));
  EXPECT_EQ(ItemTags(1), full);
  Select(1);
  EXPECT_EQ(Edit("edTrackNo")->text(), u"4"_s);
  EXPECT_EQ(Edit("edArtist")->text(), u"Artist"_s);
  EXPECT_EQ(Edit("edAlbum")->text(), u"Album"_s);
  EXPECT_EQ(Edit("edYear")->text(), u"2003"_s);
  EXPECT_EQ(Child<QPlainTextEdit>("memComment")->toPlainText(), u"note"_s);
}

TEST_F(TagsPanelTest, DeletingTheYearsDigitsKeepsTheLastYearThatConverted) {
  List({Tags("a")});
  Select(0);
  QLineEdit* year = Edit("edYear");
  EXPECT_EQ(year->text(), QString());
  // Each digit is stored as it is typed: 1, 19, 199 and then 1999.
  Type(year, u"1999"_s);
  EXPECT_EQ(ItemTags(0).Year, 1999);
  // An empty text does not convert to a number, so the item keeps 1999 although the field is
  // empty.
  ClearByDelete(year);
  EXPECT_EQ(year->text(), QString());
  EXPECT_EQ(ItemTags(0).Year, 1999);
  // Backspacing one digit at a time stores each shorter year on the way: the last is 1.
  Type(year, u"1999"_s);
  // The field goes through 199, 19 and 1 to empty, and the last three digits-only values are
  // stored on the way.
  Backspaces(year, 4);
  EXPECT_EQ(year->text(), QString());
  EXPECT_EQ(ItemTags(0).Year, 1);
  Type(year, u"20x07"_s);  // digits only, four at most
  EXPECT_EQ(year->text(), u"2007"_s);
  EXPECT_EQ(ItemTags(0).Year, 2007);
}

TEST_F(TagsPanelTest, TrackNumberTakesThreeDigitsAndKeepsTheLastThatConverted) {
  List({Tags("a", 5)});
  Select(0);
  QLineEdit* track = Edit("edTrackNo");
  // The single digit is gone at once, so no shorter number comes up and the 5 stays.
  Backspaces(track, 1);
  EXPECT_EQ(ItemTags(0).TrackNo, 5);
  // The letter is refused and the 4 is one digit too many, which leaves 123.
  Type(track, u"1a234"_s);
  EXPECT_EQ(track->text(), u"123"_s);
  EXPECT_EQ(ItemTags(0).TrackNo, 123);
}

// The length limits are for typing: a longer value of the file shows whole, and Year All copies
// the whole of it.
TEST_F(TagsPanelTest, FieldsShowTheWholeValueTheyWereFilledWith) {
  // Row 0 holds a track number and a year longer than the fields let a user type.
  List({Tags("a", 1234, 123456), Tags("b", 2, 2001), Tags("c")});
  Select(0);
  QLineEdit* track = Edit("edTrackNo");
  QLineEdit* year = Edit("edYear");
  EXPECT_EQ(track->text(), u"1234"_s);
  EXPECT_EQ(year->text(), u"123456"_s);
  Click("btYearAll");
  EXPECT_EQ(ItemTags(1).Year, 123456);
  EXPECT_EQ(ItemTags(2).Year, 123456);
  EXPECT_EQ(ItemTags(0).TrackNo, 1234);
  // Shortening works; typing never makes it longer than it was filled.
  Backspaces(track, 1);
  EXPECT_EQ(ItemTags(0).TrackNo, 123);
  // The field was filled with four digits, so four is its limit for now: the 5 fits after 123, the
  // 6 does not.
  Type(track, u"56"_s);
  EXPECT_EQ(track->text(), u"1235"_s);
  EXPECT_EQ(ItemTags(0).TrackNo, 1235);
  // Another item's short value gives back the limit of the field.
  Select(1);
  EXPECT_EQ(track->text(), u"2"_s);
  // The value 2 is shorter than the usual three digits, so that limit is back: 3 and 4 fit, 5 and
  // 6 do not.
  Type(track, u"3456"_s);
  EXPECT_EQ(track->text(), u"234"_s);
}

TEST_F(TagsPanelTest, AutonumerateToggledByAnAssistiveToolReachesTheConversion) {
  List({Tags("a", 7), Tags("b")});
  Select(1);
  QCheckBox* autonumerate = Child<QCheckBox>("cbAutonumerate");
  // Switches the box without mouse or keyboard, so the panel must react to the changed state and
  // not just to a click.
  vt::ui::testing::ToggleAsAssistiveToolDoes(autonumerate);
  ASSERT_TRUE(autonumerate->isChecked());
  EXPECT_TRUE(m_state.Autonumerate);  // what the conversion reads
  EXPECT_EQ(Edit("edTrackNo")->text(), u"2"_s);
  EXPECT_FALSE(Edit("edTrackNo")->isEnabled());
  // setChecked emits toggled but not clicked, so a handler on clicked alone would miss it.
  autonumerate->setChecked(false);  // and by the program itself
  EXPECT_FALSE(m_state.Autonumerate);
  EXPECT_TRUE(Edit("edTrackNo")->isEnabled());
}

TEST_F(TagsPanelTest, AutonumerateShowsThePositionGreyedAndLeavesTrackNoAlone) {
  List({Tags("a", 7), Tags("b"), Tags("c", 9)});
  Select(2);
  QLineEdit* track = Edit("edTrackNo");
  QCheckBox* autonumerate = Child<QCheckBox>("cbAutonumerate");
  EXPECT_EQ(track->text(), u"9"_s);
  QTest::mouseClick(autonumerate, Qt::LeftButton);
  ASSERT_TRUE(autonumerate->isChecked());
  EXPECT_TRUE(m_panel->Autonumerate());
  EXPECT_TRUE(m_state.Autonumerate);  // what the conversion reads
  // The third row shows 3, counted from 1, while the item's own 9 stays stored.
  EXPECT_EQ(track->text(), u"3"_s);
  EXPECT_FALSE(track->isEnabled());
  EXPECT_EQ(ItemTags(2).TrackNo, 9);

  Select(1);  // the field follows the selection while checked
  EXPECT_EQ(track->text(), u"2"_s);
  EXPECT_EQ(ItemTags(1).TrackNo, -1);
  // The selected file moves from row 1 to row 0, so its number has to become 1 without a new
  // selection.
  m_list.RemoveItems({0});  // and the position when the list changes
  EXPECT_EQ(track->text(), u"1"_s);

  QTest::mouseClick(autonumerate, Qt::LeftButton);
  EXPECT_FALSE(m_panel->Autonumerate());
  EXPECT_FALSE(m_state.Autonumerate);
  EXPECT_EQ(track->text(), QString());  // its own TrackNo, -1
  EXPECT_TRUE(track->isEnabled());
  // After the removal row 1 is the former third file, whose 9 was never overwritten.
  Select(1);
  EXPECT_EQ(track->text(), u"9"_s);
  EXPECT_EQ(ItemTags(0).TrackNo, -1);
  EXPECT_EQ(ItemTags(1).TrackNo, 9);
}

// One step of Next or Prev: the number of files, the row to start from, the direction and the row
// expected after it.
struct StepCase {
  const char* label;
  int items;
  int from;
  bool next;
  int expected;
};
class TagsPanelStepTest : public TagsPanelTest, public testing::WithParamInterface<StepCase> {};

TEST_P(TagsPanelStepTest, MovesTheSingleSelectionWithWrapAroundAndOneChange) {
  std::vector<TTags> tags;
  // The title is the row number, so the title field tells which file is shown.
  for (int i = 0; i < GetParam().items; ++i) tags.push_back(Tags(QString::number(i).toUtf8().constData()));
  List(tags);
  Select(GetParam().from);
  // Created after the first selection, so that change is not counted.
  QSignalSpy changes(&m_state, &vt::ui::PanelState::SelectionChanged);
  (GetParam().next ? m_next : m_prev).trigger();
  // Clearing the old row and selecting the new one must reach listeners as a single change,
  // without an empty selection between. The list of one expects it too, although its row stays 0.
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(m_state.SelectedRows(), QList<int>{GetParam().expected});
  EXPECT_EQ(Edit("edTitle")->text(), QString::number(GetParam().expected));
}
// With three rows, Next on row 2 goes to 0 and Prev on row 0 goes to 2. The label ends the test's
// name, so it must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TagsPanelStepTest,
                         testing::Values(StepCase{"next_on_last_wraps", 3, 2, true, 0},
                                         StepCase{"prev_on_first_wraps", 3, 0, false, 2},
                                         StepCase{"next", 3, 0, true, 1},
                                         StepCase{"prev", 3, 2, false, 1},
                                         StepCase{"next_in_a_list_of_one", 1, 0, true, 0}),
                         [](const testing::TestParamInfo<StepCase>& param) { return std::string(param.param.label); });

TEST_F(TagsPanelTest, NextAndPrevButtonsTriggerTheirActions) {
  List({Tags("0"), Tags("1")});
  Select(0);
  Click("btNext");
  EXPECT_EQ(m_state.SelectedRows(), QList<int>{1});
  Click("btPrev");
  EXPECT_EQ(m_state.SelectedRows(), QList<int>{0});
}

TEST_F(TagsPanelTest, TitleAllCopiesIntoEveryItemAlsoUnselectedOnes) {
  List({Tags("a"), Tags("b"), Tags("c")});
  Select(1);
  QLineEdit* title = Edit("edTitle");
  // With the text selected, typing replaces "b"; otherwise the title would become "bTogether".
  title->selectAll();
  Type(title, u"Together"_s);
  Click("btTitleAll");
  for (int row = 0; row < 3; ++row) EXPECT_EQ(ItemTags(row).Title, u"Together"_s) << row;
  EXPECT_EQ(m_state.SelectedRows(), QList<int>{1});
}

TEST_F(TagsPanelTest, EachAllButtonCopiesItsOwnFieldOnly) {
  List({Tags("a", 1, 2001, "x"), Tags("b", 2, 2002, "y")});
  Select(0);
  Type(Edit("edArtist"), u"Art"_s);
  Type(Edit("edAlbum"), u"Alb"_s);
  Click("btArtistAll");
  EXPECT_EQ(ItemTags(1).Artist, u"Art"_s);
  // The album was typed as well but its button is still untouched, so nothing may have been copied
  // yet.
  EXPECT_EQ(ItemTags(1).Album, QString());
  Click("btAlbumAll");
  EXPECT_EQ(ItemTags(1).Album, u"Alb"_s);
  Click("btCommentAll");
  EXPECT_EQ(ItemTags(1).Comment, u"x"_s);
  Click("btYearAll");
  EXPECT_EQ(ItemTags(1).Year, 2001);
  // No button for title or track number was pressed, so row 1 keeps its own.
  EXPECT_EQ(ItemTags(1).Title, u"b"_s);
  EXPECT_EQ(ItemTags(1).TrackNo, 2);
}

TEST_F(TagsPanelTest, YearAllWithAnEmptyFieldChangesNothing) {
  List({Tags("a", -1, 2001), Tags("b", -1, 2002), Tags("c")});
  Select(0);
  QSignalSpy changed(&m_list, &QAbstractItemModel::dataChanged);
  // The field is empty while the item still holds 2001. Year All goes by the field, so that kept
  // year is not copied either.
  ClearByDelete(Edit("edYear"));
  EXPECT_EQ(Edit("edYear")->text(), QString());
  Click("btYearAll");
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(ItemTags(0).Year, 2001);
  EXPECT_EQ(ItemTags(1).Year, 2002);
  EXPECT_EQ(ItemTags(2).Year, -1);
}

TEST_F(TagsPanelTest, ACommentWithLineBreaksSurvivesTheMemo) {
  // The bytes C2 A0 are a non-breaking space in UTF-8. Qt's toPlainText turns it into a plain
  // space, so it survives only if the memo is read in another way. A hex escape runs on over hex
  // digits, so the text after it must not begin with one.
  const char* comment = "first line\nsecond\xC2\xA0line\n\nfourth, after an empty one";
  List({Tags("a", -1, -1, comment), Tags("b", -1, -1, "dos\r\nlines")});
  Select(0);
  auto* memo = Child<QPlainTextEdit>("memComment");
  // The empty third line counts as a block of its own.
  EXPECT_EQ(memo->blockCount(), 4);
  // An edit and its undoing store the memo's text: the comment comes back as it was.
  memo->setFocus();
  // The cursor stands at the start after filling, and the test needs to type at the end.
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, u"!"_s);
  EXPECT_EQ(ItemTags(0).Comment, QString::fromUtf8(comment) + u"!"_s);
  QTest::keyClick(memo, Qt::Key_Backspace);
  EXPECT_EQ(ItemTags(0).Comment, QString::fromUtf8(comment));
  // A new line typed into the memo is a line break of the comment.
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, u"fifth"_s);
  EXPECT_EQ(ItemTags(0).Comment, QString::fromUtf8(comment) + u"\nfifth"_s);

  Select(1);
  // A carriage return with a line feed makes one break, not two. The memo does not keep the pair,
  // so storing on display would change the comment.
  EXPECT_EQ(memo->blockCount(), 2);
  EXPECT_EQ(ItemTags(1).Comment, u"dos\r\nlines"_s);  // shown, not stored
}

TEST_F(TagsPanelTest, TypingAfterSelectingAFileWithTheSameTitleStoresAtOnce) {
  // With equal values the fields do not change on the second selection and so send no signal. A
  // mark set for the program's own change would stay and swallow the first key.
  List({Tags("Same", -1, 1990, "c"), Tags("Same", -1, 1990, "c")});
  Select(0);
  Select(1);
  // A single key, since a second one would hide that the first was lost.
  Type(Edit("edTitle"), u"r"_s);
  EXPECT_EQ(ItemTags(1).Title, u"Samer"_s);
  EXPECT_EQ(ItemTags(0).Title, u"Same"_s);
  auto* memo = Child<QPlainTextEdit>("memComment");
  memo->setFocus();
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, u"d"_s);
  EXPECT_EQ(ItemTags(1).Comment, u"cd"_s);
}

TEST_F(TagsPanelTest, TagsChangedElsewhereShowInTheFields) {
  List({Tags("old")});
  Select(0);
  // Writes to the list directly, past the panel, which must notice and fill its fields again.
  m_list.SetTags(0, Tags("new", 3));
  EXPECT_EQ(Edit("edTitle")->text(), u"new"_s);
  EXPECT_EQ(Edit("edTrackNo")->text(), u"3"_s);
  // A later edit is still stored: no mark of the program's own change was left behind.
  Type(Edit("edTitle"), u"er"_s);
  EXPECT_EQ(ItemTags(0).Title, u"newer"_s);
}

TEST_F(TagsPanelTest, EveryControlHasAnAccessibleName) {
  List({Tags("a")});
  Select(0);
  for (QWidget* w : m_panel->findChildren<QWidget*>()) {
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QPushButton*>(w) || qobject_cast<QCheckBox*>(w) ||
        qobject_cast<QPlainTextEdit*>(w)) {
      // Buttons and check boxes may do with their caption. The memo has no property called "text",
      // so it needs an accessible name of its own.
      const QString name = w->accessibleName().isEmpty() ? w->property("text").toString() : w->accessibleName();
      EXPECT_FALSE(name.isEmpty()) << w->objectName().toStdString();
    }
  }
}

}  // namespace
