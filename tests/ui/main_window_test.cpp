// The main window's frame and commands, driven as a user drives them: captions, hints and
// shortcuts of every command, the menus, the status bar, the lock during a run, and Convert
// with its setup dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>

#include "core/file_list.h"
#include "core/preferences.h"
#include "tests/support/scripted_front_end.h"
#include "ui/conversion_setup_dialog.h"
#include "ui/file_list_view.h"
#include "ui/main_window.h"
#include "ui/palette_colours.h"
#include "ui/panel_state.h"
#include "ui/qt_front_end.h"
#include "ui/speed_panel.h"

namespace {

using namespace Qt::StringLiterals;
using vt::ui::TfmMain;

// A window over an empty list whose probe accepts nothing, with its preferences file in a
// private folder.
class MainWindowTest : public testing::Test {
 protected:
  // The probe is the list's test for whether a path is audio. It looks only at the text of the
  // path, so no test here needs a sound file on disk: "/listed/a.mp3" yields a default ProbeResult
  // and joins the list, while "/music/a.mp3" yields an empty optional.
  MainWindowTest()
      : m_list([](const QString& path) {
          // Only the stand-in files below /listed/ "decode".
          return path.startsWith(u"/listed/"_s) ? std::optional<vt::core::ProbeResult>(vt::core::ProbeResult{})
                                                : std::optional<vt::core::ProbeResult>();
        }, m_messages) {
    // The path is set before the window is built on m_prefs, so whatever Convert saves lands in
    // the temporary folder. The tests read it back from there.
    m_prefs.IniPath = m_dir.filePath(u"Velotool.ini"_s);
    m_window = std::make_unique<TfmMain>(m_list, m_prefs, m_frontEnd, true);
  }

  // Looks an action up by its object name. A wrong name is recorded as a failure, but the test
  // goes on with a null pointer, so callers that need to stop first add their own ASSERT_NE.
  QAction* Action(const char* name) const {
    auto* action = m_window->findChild<QAction*>(QString::fromLatin1(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
  }
  // Both the object name and the class have to match: a QLabel asked for as a QPushButton comes
  // back null. W cannot be deduced from the argument, so it is spelled out at the call, as in
  // Child<QLabel>("stbMainPanel1").
  template <typename W>
  W* Child(const char* name) const {
    auto* widget = m_window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // One listed file, selected: Next and Prev are enabled only with a single selection.
  void ListOneSelected() {
    // The ASSERT leaves only this helper, not the test that called it. After a failed add, the
    // selection below is skipped and the test runs on with nothing selected.
    ASSERT_EQ(m_list.AddItemsToFileList({u"/listed/a.mp3"_s}).AddedCount, 1);
    m_window->State().SelectOnly(0);
  }
  // Shortcuts reach only an active window, so tests that send keys call this first. Waiting
  // matters because activation arrives through the event loop, not at once with show().
  void ShowActive() {
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
  }

  // The order of these members matters. m_messages is built before m_list, whose constructor
  // receives it, and m_window comes last so that it is destroyed first, while the list,
  // preferences and front end it was given still exist. The folder goes last of all.
  QTemporaryDir m_dir;
  vt::test::ScriptedFrontEnd m_messages;
  vt::core::FileList m_list;
  vt::core::Preferences m_prefs;
  vt::ui::QtFrontEnd m_frontEnd;
  std::unique_ptr<TfmMain> m_window;
};

// The caption and both hints are read as UTF-8, since captions hold characters such as "…". The
// name and the shortcut are read as Latin-1 and have to stay plain ASCII.
struct CommandCase {
  const char* name;
  const char* caption;
  const char* toolTip;
  const char* statusTip;
  const char* shortcut;  // portable text, "" for none
};
// Taking both bases lets a TEST_P body use the fixture's window and helpers together with
// GetParam(). Each case gets a fresh window.
class MainWindowCommandTest : public MainWindowTest, public testing::WithParamInterface<CommandCase> {};

TEST_P(MainWindowCommandTest, HasItsCaptionHintAndShortcut) {
  const CommandCase& c = GetParam();
  QAction* action = Action(c.name);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->text(), QString::fromUtf8(c.caption));
  EXPECT_EQ(action->toolTip(), QString::fromUtf8(c.toolTip));
  EXPECT_EQ(action->statusTip(), QString::fromUtf8(c.statusTip));
  // An empty text gives an empty key sequence, so a row with "" checks that the command has no
  // shortcut at all.
  EXPECT_EQ(action->shortcut(), QKeySequence::fromString(QString::fromLatin1(c.shortcut)));
}
// The last argument names each case after its action, so a failure reads ".../actAddFile" instead
// of a number. Test names must be unique and made of letters, digits or underscores, which holds
// as long as each action has one row.
INSTANTIATE_TEST_SUITE_P(
    Commands, MainWindowCommandTest,
    testing::Values(
        CommandCase{"actAddFile", "&Add File(s)…", "Add one or more sound files to the list",
                    "Add one or more sound files to the list", "Ins"},
        CommandCase{"actAddDirectory", "Add &Directory…",
                    "Select a directory from which supported files will be added to the list",
                    "Select a directory from which supported files will be added to the list", ""},
        CommandCase{"actRemoveFromList", "Re&move from List", "Remove the selected file entries from the list",
                    "Remove the selected file entries from the list", "Shift+Del"},
        CommandCase{"actClearList", "&Clear List", "Clear the entries list", "Clear the entries list", "Ctrl+N"},
        CommandCase{"actUndo", "&Undo", "Undo",
                    "Put back the entries that the last Clear List or Remove from List took out", "Ctrl+Z"},
        CommandCase{"actSelectAll", "&Select All", "Select all files in the list", "Select all files in the list",
                    "Ctrl+A"},
        CommandCase{"actSelectNone", "Select &None", "Remove the selection from files in the list",
                    "Remove the selection from files in the list", ""},
        CommandCase{"actInvertSelection", "&Invert Selection", "Invert the selection in the file list ",
                    "Invert the selection in the file list ", "Ctrl+I"},
        CommandCase{"actNext", "Next", "Next Entry", "Move to the next audio file in the list", "Alt+Down"},
        CommandCase{"actPrev", "Prev", "Previous Entry", "Move to the previous audio file in the list", "Alt+Up"},
        CommandCase{"actConvert", "&Convert…", "Define options and convert all files in the list",
                    "Define options and convert all files in the list", "Ctrl+R"},
        CommandCase{"miExit", "E&xit", "Quit the application", "Quit the application", "Alt+X"},
        CommandCase{"miSettings", "Se&ttings…", "Settings", "Define the program settings", ""},
        CommandCase{"miCompanyHomePage", "&Brenvik Software Home Page", "Visit the company's home page",
                    "Visit the company's home page", ""},
        CommandCase{"miProgramHomePage", "V&elotune Pro Home Page", "Visit the program home page",
                    "Visit the program home page", ""},
        CommandCase{"miAbout", "&About Velotune Pro",
                    "Display the program information, version number, and copyright",
                    "Display the program information, version number, and copyright", ""}),
    [](const testing::TestParamInfo<CommandCase>& param) { return std::string(param.param.name); });

// The entries of a menu by object name, "-" for a separator.
QStringList Entries(const QMenu* menu) {
  // The menu must not be null. An action without an object name gives an empty string, so it still
  // shows up as a difference when the lists are compared.
  QStringList names;
  for (const QAction* action : menu->actions()) names.append(action->isSeparator() ? u"-"_s : action->objectName());
  return names;
}

// Whole lists are compared, so an added, dropped or moved entry fails, not just a renamed one. A
// new command therefore needs its place here as well as its row in the command table.
TEST_F(MainWindowTest, MenusToolBarAndTabsAreComposedInOrder) {
  EXPECT_EQ(m_window->windowTitle(), u"Velotune Pro v1.5 by Brenvik"_s);
  EXPECT_FALSE(m_window->windowIcon().isNull());
  QStringList top;
  for (const QAction* action : m_window->menuBar()->actions()) top.append(action->text());
  // The extra parentheses around lists of several entries are needed: the preprocessor does not
  // treat braces as grouping and would split the macro's arguments at the commas.
  EXPECT_EQ(top, (QStringList{u"&File"_s, u"&Edit"_s, u"&View"_s, u"&Run"_s, u"&Help"_s}));
  EXPECT_EQ(Entries(Child<QMenu>("miFile")), QStringList{u"miExit"_s});
  EXPECT_EQ(Entries(Child<QMenu>("miEdit")),
            (QStringList{u"actUndo"_s, u"-"_s, u"actAddFile"_s, u"actAddDirectory"_s, u"actRemoveFromList"_s,
                         u"actClearList"_s, u"-"_s, u"actSelectAll"_s, u"actSelectNone"_s, u"actInvertSelection"_s, u"-"_s,
                         u"actRegUnregShlExt"_s, u"miSettings"_s}));
  EXPECT_EQ(Entries(Child<QMenu>("miView")), QStringList{u"miSortBy"_s});
  EXPECT_EQ(Entries(Child<QMenu>("miSortBy")),
            (QStringList{u"miSortByColumn0"_s, u"miSortByColumn1"_s, u"miSortByColumn2"_s, u"miSortByColumn3"_s,
                         u"-"_s, u"miSortReverse"_s}));
  EXPECT_EQ(Entries(Child<QMenu>("miRun")), QStringList{u"actConvert"_s});
  EXPECT_EQ(Entries(Child<QMenu>("miHelp")),
            (QStringList{u"miCompanyHomePage"_s, u"miProgramHomePage"_s, u"-"_s, u"miAbout"_s}));
  EXPECT_EQ(Entries(Child<QMenu>("pmMain")),
            (QStringList{u"actAddFile"_s, u"actAddDirectory"_s, u"actRemoveFromList"_s, u"actClearList"_s, u"-"_s,
                         u"actConvert"_s}));

  auto* toolBar = Child<QToolBar>("tbMain");
  ASSERT_NE(toolBar, nullptr);
  EXPECT_EQ(toolBar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
  QStringList buttons;
  for (QAction* action : toolBar->actions()) {
    buttons.append(action->isSeparator() ? u"-"_s : action->objectName());
    // A separator has no tool button behind it, so it only counts for the order.
    if (action->isSeparator()) continue;
    // Every button shows a picture, from the theme or our own.
    auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().pixmap(24, 24).isNull()) << action->objectName().toStdString();
    // The spoken name is the caption without its mnemonic mark: "&Add File(s)…" has to be "Add
    // File(s)…". text() returns a copy, so remove() leaves the action's caption alone.
    EXPECT_EQ(button->accessibleName(), action->text().remove(u'&'));
  }
  EXPECT_EQ(buttons, (QStringList{u"actAddFile"_s, u"actRemoveFromList"_s, u"actClearList"_s, u"-"_s, u"actConvert"_s}));

  auto* pcRight = Child<QTabWidget>("pcRight");
  ASSERT_EQ(pcRight->count(), 2);
  EXPECT_EQ(pcRight->tabText(0), u"Speed Settings"_s);
  EXPECT_EQ(pcRight->tabText(1), u"Tags"_s);
  EXPECT_EQ(pcRight->currentWidget()->objectName(), u"tsSpeedSettings"_s);
  EXPECT_EQ(Child<QLabel>("laSpeedSettingsMessage")->text(),
            u"Please select one or more audio files to define speed settings for them."_s);
  EXPECT_EQ(Child<QLabel>("laTagsMessage")->text(),
            u"Tag editing is available only when a single audio file is selected."_s);
  for (const char* name : {"btSelectFirst1", "btSelectAll", "btSelectFirst2"}) {
    EXPECT_FALSE(Child<QPushButton>(name)->accessibleName().isEmpty()) << name;
  }
  EXPECT_EQ(Child<QLabel>("stbMainPanel1")->text(), u"Total files: 0"_s);
}

// In the light and dark rows Button differs from Window, so a strip painted in the window's
// colours would fail there. In the black row the two are equal, and only the contrast and the
// match with the header are tested.
TEST_F(MainWindowTest, TheFileListStripReadsInLightAndDarkThemesInTheHeadersColours) {
  auto* strip = Child<QLabel>("pnFileListHeader");
  struct Theme {
    const char* Name;
    const char* Window;
    const char* Text;
    const char* Button;  // what the list's header is painted with, and its text
    const char* ButtonText;
  };
  // A light desktop, the dark one GTK's Adwaita gives, and a black high-contrast one.
  for (const Theme& theme : {Theme{"light", "#efefef", "#000000", "#e8e8e7", "#2e3436"},
                             Theme{"dark", "#323232", "#f0f0f0", "#353535", "#eeeeec"},
                             Theme{"black", "#000000", "#ffffff", "#000000", "#ffffff"}}) {
    SCOPED_TRACE(theme.Name);
    // Starting from the current palette keeps the other roles. setColor without a group sets the
    // role for the active, inactive and disabled states alike.
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, QColor(QString::fromLatin1(theme.Window)));
    palette.setColor(QPalette::WindowText, QColor(QString::fromLatin1(theme.Text)));
    palette.setColor(QPalette::Button, QColor(QString::fromLatin1(theme.Button)));
    palette.setColor(QPalette::ButtonText, QColor(QString::fromLatin1(theme.ButtonText)));
    // The strip's colours are read right after this call with no turn of the event loop, so the
    // strip has to follow a theme change at once.
    m_window->setPalette(palette);
    const QColor back = strip->palette().color(QPalette::Window);
    const QColor text = strip->palette().color(QPalette::WindowText);
    EXPECT_GE(vt::ui::Contrast(back, text), 4.5) << back.name().toStdString() << " " << text.name().toStdString();
    // The header's own colours: never a bright bar over a dark list.
    EXPECT_EQ(back, palette.color(QPalette::Button)) << back.name().toStdString();
    EXPECT_EQ(text, palette.color(QPalette::ButtonText)) << text.name().toStdString();
  }
}

TEST_F(MainWindowTest, TheWindowStartsTallEnoughForTheWholeSpeedTabWhereTheScreenAllows) {
  m_window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  auto* page = qobject_cast<QScrollArea*>(m_window->SpeedSettingsTab());
  ASSERT_NE(page, nullptr);
  // Being exposed does not mean that the layout has settled. The short wait lets pending resize
  // events run before the sizes are read.
  QTest::qWait(50);
  const int needed = m_window->SpeedSettings()->ControlsSizeHint().height();
  // The available geometry leaves out space reserved by the desktop, such as panels, so this is
  // the height that a window can really take.
  const int room = m_window->screen()->availableGeometry().height();
  std::printf("[ figures  ] speed tab needs %d px, shows %d px; window %d px high on a screen of %d px\n", needed,
              page->viewport()->height(), m_window->height(), room);
  EXPECT_EQ(m_window->width(), 772);
  // The frame height, title bar included, decides which rule applies. With room 1000, a frame of
  // 900 had space left, so the page must show all its controls. A frame of 1000 or 1001 passes as
  // filling the screen, and 1002 fails.
  if (m_window->frameGeometry().height() < room) {
    EXPECT_GE(page->viewport()->height(), needed);
  } else {
    EXPECT_LE(m_window->frameGeometry().height(), room + 1);  // as tall as the screen, and scrolling
  }
}

TEST_F(MainWindowTest, CountPanelKeepsItsWidthAndTheHintPanelTakesTheRest) {
  ShowActive();
  auto* panel0 = Child<QLabel>("stbMainPanel0");
  auto* panel1 = Child<QLabel>("stbMainPanel1");
  // One width wider and one narrower than the width the window starts with, to show that only
  // panel 0 stretches or shrinks.
  for (const int width : {772, 1200, 500}) {
    m_window->resize(width, 500);
    QApplication::processEvents();
    EXPECT_EQ(panel1->width(), 180) << width;
    // Read back from the status bar, because a minimum size can keep the window wider than the
    // width asked for.
    const int statusWidth = m_window->statusBar()->width();
    // Panel 0 reaches from the left edge to panel 1, whatever the window's width.
    EXPECT_LE(panel0->geometry().left(), 10) << width;
    EXPECT_NEAR(panel0->geometry().right(), panel1->geometry().left(), 12) << width;
    // The tolerance leaves room for margins. On a status bar 1200 px wide, the right edge may lie
    // from 1188 to 1212, which puts the left edge of the 180 px panel between 1009 and 1033.
    EXPECT_NEAR(panel1->geometry().right(), statusWidth, 12) << width;
  }
}

TEST_F(MainWindowTest, TheLongPartOfAHintShowsInPanelZero) {
  ShowActive();
  Action("miSettings")->showStatusText(m_window.get());
  EXPECT_EQ(Child<QLabel>("stbMainPanel0")->text(), u"Define the program settings"_s);
  // An empty tip is how Qt reports that the pointer has left a command. The braces matter: with
  // round brackets the line would declare a function instead of an event.
  QStatusTipEvent leave{QString()};
  QApplication::sendEvent(m_window.get(), &leave);
  EXPECT_EQ(Child<QLabel>("stbMainPanel0")->text(), QString());
}

// The command table checks which shortcut an action carries; these rows check that pressing the
// key in the window sets the action off.
struct ShortcutCase {
  const char* action;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
};
class MainWindowShortcutTest : public MainWindowTest, public testing::WithParamInterface<ShortcutCase> {};

TEST_P(MainWindowShortcutTest, KeyReachesItsAction) {
  ShowActive();
  ListOneSelected();
  QAction* action = Action(GetParam().action);
  // The spy is a separate receiver, so the disconnect below, which names the window as receiver,
  // leaves it counting.
  QSignalSpy triggered(action, &QAction::triggered);
  // Each action's own handler is replaced by a spy, so no dialog opens.
  QObject::disconnect(action, &QAction::triggered, m_window.get(), nullptr);
  m_window->FileListWidget()->setFocus();
  QTest::keyClick(m_window.get(), GetParam().key, GetParam().modifiers);
  // Zero would mean a disabled action or a key that another action also claims, since Qt triggers
  // neither action when a shortcut is ambiguous.
  EXPECT_EQ(triggered.count(), 1);
}
INSTANTIATE_TEST_SUITE_P(Keys, MainWindowShortcutTest,
                         testing::Values(ShortcutCase{"actAddFile", Qt::Key_Insert, Qt::NoModifier},
                                         ShortcutCase{"actRemoveFromList", Qt::Key_Delete, Qt::ShiftModifier},
                                         ShortcutCase{"actClearList", Qt::Key_N, Qt::ControlModifier},
                                         ShortcutCase{"actSelectAll", Qt::Key_A, Qt::ControlModifier},
                                         ShortcutCase{"actInvertSelection", Qt::Key_I, Qt::ControlModifier},
                                         ShortcutCase{"actNext", Qt::Key_Down, Qt::AltModifier},
                                         ShortcutCase{"actPrev", Qt::Key_Up, Qt::AltModifier},
                                         ShortcutCase{"actConvert", Qt::Key_R, Qt::ControlModifier},
                                         ShortcutCase{"miExit", Qt::Key_X, Qt::AltModifier}),
                         [](const testing::TestParamInfo<ShortcutCase>& param) { return std::string(param.param.action); });

TEST_F(MainWindowTest, ARunLocksTheListAndItsCommandsButNotTheRest) {
  ShowActive();
  ListOneSelected();
  // Watches from before the lock, so that the count at the end covers both changes of state.
  QSignalSpy locked(&m_window->State(), &vt::ui::PanelState::ListControlsEnabledChanged);
  const char* lockedActions[] = {"actAddFile",   "actAddDirectory",    "actRemoveFromList", "actClearList",
                                 "actSelectAll", "actSelectNone", "actInvertSelection", "actConvert"};
  // Next and Prev stay usable during a run, but are enabled only because ListOneSelected left a
  // single file selected.
  const char* freeActions[] = {"miExit", "miSettings", "miAbout", "miCompanyHomePage", "miProgramHomePage",
                               "actNext", "actPrev"};
  m_window->EnableDisableListControls(false);
  EXPECT_FALSE(m_window->FileListWidget()->isEnabled());
  for (const char* name : lockedActions) EXPECT_FALSE(Action(name)->isEnabled()) << name;
  for (const char* name : freeActions) EXPECT_TRUE(Action(name)->isEnabled()) << name;
  auto* pcRight = Child<QTabWidget>("pcRight");
  // The tabs can still be switched during a run, so the selection buttons on the pages have to be
  // disabled one by one and not through their parent.
  EXPECT_TRUE(pcRight->isEnabled());
  EXPECT_TRUE(pcRight->tabBar()->isEnabled());
  EXPECT_FALSE(Child<QPushButton>("btSelectFirst1")->isEnabled());
  EXPECT_FALSE(Child<QPushButton>("btSelectFirst2")->isEnabled());
  EXPECT_FALSE(m_window->State().ListControlsEnabled());

  // The keys of a locked command do nothing.
  QSignalSpy clear(Action("actClearList"), &QAction::triggered);
  QTest::keyClick(m_window.get(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(clear.count(), 0);

  m_window->EnableDisableListControls(true);
  EXPECT_TRUE(m_window->FileListWidget()->isEnabled());
  for (const char* name : lockedActions) EXPECT_TRUE(Action(name)->isEnabled()) << name;
  EXPECT_TRUE(Child<QPushButton>("btSelectAll")->isEnabled());
  // One signal for the lock and one for the unlock; a repeated or lost one changes the count.
  EXPECT_EQ(locked.count(), 2);
}

// Runs fn on the modal dialog that the next exec() shows.
void OnModal(std::function<void(QWidget*)> fn) {
  // Has to be called before the command that opens the dialog, because that call blocks until the
  // dialog closes. The zero timer fires in the dialog's own event loop. fn is copied, as OnModal
  // has returned by then, and it must close the dialog or exec() never ends.
  QTimer::singleShot(0, [fn] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    fn(modal);
  });
}

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  // The marker keeps a file that cannot be opened apart from an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST_F(MainWindowTest, ConvertOnAnEmptyListSavesTheOptionsAndStartsNothing) {
  ShowActive();
  QSignalSpy locked(&m_window->State(), &vt::ui::PanelState::ListControlsEnabledChanged);
  OnModal([](QWidget* dialog) {
    EXPECT_EQ(dialog->objectName(), u"fmConversionSetup"_s);
    // The spaces around the folder have to be trimmed and the one inside kept: the expected entry
    // is "/tmp/out dir".
    dialog->findChild<QComboBox*>(u"cmbDestinationFolder"_s)->setEditText(u"  /tmp/out dir  "_s);
    dialog->findChild<QPushButton*>(u"btConvert"_s)->click();
  });
  // Returns only once the click on btConvert has closed the dialog, so the checks below see the
  // finished result.
  Action("actConvert")->trigger();
  EXPECT_EQ(m_prefs.Conversion.DestFolders, QStringList{u"/tmp/out dir"_s});
  // Loaded again from disk, to show that the options were written and not just changed in memory.
  const vt::core::Preferences saved = vt::core::LoadPreferences(m_prefs.IniPath);
  EXPECT_EQ(saved.Conversion, m_prefs.Conversion);
  EXPECT_EQ(locked.count(), 0);  // no run
  EXPECT_TRUE(m_messages.Messages.empty());
}

TEST_F(MainWindowTest, CancelInTheSetupDialogLeavesThePreferencesFileByteForByte) {
  ShowActive();
  m_prefs.Conversion.DestFolders = {u"/music/out"_s};
  // Saved up front so that there is a file to compare. Without it both reads could give
  // "<missing>" and the comparison would prove nothing.
  vt::core::SaveConversionPreferences(m_prefs);
  const QByteArray before = FileBytes(m_prefs.IniPath);
  // A full copy, so that a change to any compared preference shows, not only to the two edited in
  // the dialog.
  const vt::core::Preferences prefsBefore = m_prefs;
  OnModal([](QWidget* dialog) {
    dialog->findChild<QComboBox*>(u"cmbDestinationFolder"_s)->setEditText(u"/elsewhere"_s);
    dialog->findChild<QComboBox*>(u"cmbFormat"_s)->setCurrentIndex(3);
    dialog->findChild<QPushButton*>(u"btCancel"_s)->click();
  });
  Action("actConvert")->trigger();
  EXPECT_EQ(FileBytes(m_prefs.IniPath), before);
  EXPECT_EQ(m_prefs, prefsBefore);
}

}  // namespace
