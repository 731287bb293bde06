// The list in the window: sorting by header clicks, drops from a file manager, removal and the
// selection of a first added file, driven through the real view and the real file list model.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUrl>
#include <atomic>
#include <map>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_list.h"
#include "core/file_name_bytes.h"
#include "core/preferences.h"
#include "tests/support/scripted_front_end.h"
#include "tests/ui/main_window_list_fixture.h"
#include "ui/file_list_view.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;
using vt::core::ProbeResult;

TEST_F(MainWindowListTest, HeaderClicksSortByTheShownTextsAndARightClickDoesNot) {
  Open();
  AddAndWait({MakeFile(u"b/short.mp3"_s, 225), MakeFile(u"a/long.mp3"_s, 600), MakeFile(u"c/mid.mp3"_s, 59)});
  QHeaderView* header = m_window->FileListWidget()->header();
  // A section of -1 means that no column carries the sort mark; the files still stand in the order
  // they were added.
  EXPECT_EQ(header->sortIndicatorSection(), -1);

  // Durations compare as text: "0:59" < "10:00" < "3:45".
  ClickHeader(1);
  EXPECT_EQ(Names(), (QStringList{u"mid.mp3"_s, u"long.mp3"_s, u"short.mp3"_s}));
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  // A newly clicked column starts ascending, and the second click on the same column reverses it.
  ClickHeader(0);
  EXPECT_EQ(Names(), (QStringList{u"long.mp3"_s, u"mid.mp3"_s, u"short.mp3"_s}));
  ClickHeader(0);
  EXPECT_EQ(Names(), (QStringList{u"short.mp3"_s, u"mid.mp3"_s, u"long.mp3"_s}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  // The expected order follows the folders: a/long, b/short, c/mid. It also shows that the
  // descending order of column 0 does not carry over to another column.
  ClickHeader(3);
  EXPECT_EQ(Names(), (QStringList{u"long.mp3"_s, u"short.mp3"_s, u"mid.mp3"_s}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);

  // The speed texts compare as text too: "T: +10%" before "T: +2%".
  for (int row = 0; row < 3; ++row) m_list.SetTempoScaling(row, m_list.Item(row).FileName == u"long.mp3"_s ? 2 : 10);
  // The two files at 10 have equal texts, so their order is left open and just the last row is
  // checked.
  ClickHeader(2);
  EXPECT_EQ(m_list.Item(2).FileName, u"long.mp3"_s);  // +2 % comes last

  const QStringList before = Names();
  ClickHeader(0, Qt::RightButton);
  EXPECT_EQ(Names(), before);
  EXPECT_EQ(header->sortIndicatorSection(), 2);

  // New files come at the end and the sort mark goes.
  AddAndWait({MakeFile(u"d/new.mp3"_s)});
  EXPECT_EQ(header->sortIndicatorSection(), -1);
  EXPECT_EQ(Names().last(), u"new.mp3"_s);
}

TEST_F(MainWindowListTest, DroppedFolderAddsItsAudioAndADroppedTextFileIsReported) {
  // Dropped by name, so it must be reported, unlike the readme.txt that the folder scan meets.
  const QString text = MakeFile(u"notes.txt"_s, std::nullopt);
  const QString a = MakeFile(u"drop/a.mp3"_s);
  MakeFile(u"drop/readme.txt"_s, std::nullopt);  // not collected by the scan
  // The capital extension and the subfolder check that the scan ignores case and descends.
  const QString b = MakeFile(u"drop/sub/b.OGG"_s);
  Open();
  m_window->AcceptDroppedFiles();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(m_dir.filePath(u"drop"_s))});
  // The enter event comes first, as in a real drag, and its acceptance is checked separately from
  // the drop.
  QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_window.get(), &drop);
  // Both conditions are needed: the list may be idle before adding has begun, and the count may
  // reach 2 while adding is still going on.
  ASSERT_TRUE(QTest::qWaitFor([this] { return m_list.Count() == 2 && !m_list.IsAdding(); }, 30000));
  EXPECT_EQ(m_list.Item(0).FilePath, a);
  EXPECT_EQ(m_list.Item(1).FilePath, b);
  // An assertion and not an expectation, because the next lines index the first message. The exact
  // text names notes.txt alone, so readme.txt was passed over silently.
  ASSERT_EQ(m_messages.Messages.size(), 1u);
  EXPECT_EQ(m_messages.Messages[0].Kind, vt::core::MessageKind::Warning);
  EXPECT_EQ(m_messages.Messages[0].Text,
            u"These files were not recognized as supported audio formats:\r\n"_s + text + u"\r\n"_s);
  EXPECT_EQ(m_window->findChild<QLabel*>(u"stbMainPanel1"_s)->text(), u"Total files: 2"_s);
  // Nothing was selected, so the first new file is.
  EXPECT_EQ(m_window->State().SelectedRows(), QList<int>{0});
}

// A file manager drops names that are not UTF-8 as percent-encoded bytes; the files added are
// those very files (toLocalFile read them as U+FFFD: "not recognized", nothing added).
TEST_F(MainWindowListTest, DroppedNamesThatAreNotUtf8AreTheDroppedFiles) {
  // From here on paths are built as bytes, because a QString cannot carry a lone \xE9 through Qt's
  // UTF-8 conversion unchanged.
  const QByteArray root = QFile::encodeName(m_dir.path());
  const QByteArray song = root + "/Lied-\xE9.mp3";
  const QByteArray folder = root + "/Ordner-\xE9";
  const QByteArray inner = folder + "/b-\xFC.ogg";
  // A valid UTF-8 name whose space and '#' must be escaped in a URL. The literal is split because
  // the 'e' after \x9F would otherwise be read as another hex digit.
  const QByteArray utf8 = root + "/Gr\xC3\xBC\xC3\x9F" "e a#1.mp3";
  // QTemporaryDir cannot remove what Qt names otherwise; these go by their bytes.
  struct Remove {
    // A folder must stand before its contents here, since the destructor walks the list backwards.
    QList<QByteArray> Paths;
    ~Remove() {
      // Going backwards removes inner before folder, as remove() takes a directory only when it is
      // empty. It runs on an early return from a failed ASSERT too, and before the fixture removes
      // its temporary folder.
      for (auto it = Paths.crbegin(); it != Paths.crend(); ++it) (void)::remove(it->constData());
    }
  } remove{{folder, song, inner, utf8}};
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  for (const QByteArray& path : {song, inner, utf8}) ASSERT_TRUE(MakeDecodable(path));
  Open();
  m_window->AcceptDroppedFiles();
  QMimeData mime;
  // The list is written by hand, one URL per CRLF-ended line, so that %E9 reaches the window as a
  // single raw byte. The third entry is encoded by Qt, which covers ordinary UTF-8 names in the
  // same drop.
  mime.setData(u"text/uri-list"_s, "file://" + root + "/Lied-%E9.mp3\r\nfile://" + root + "/Ordner-%E9\r\n" +
                                       QUrl::fromLocalFile(QString::fromUtf8(utf8)).toEncoded() + "\r\n");
  QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_window.get(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_window.get(), &drop);
  ASSERT_TRUE(QTest::qWaitFor([this] { return m_list.Count() == 3 && !m_list.IsAdding(); }, 30000))
      << m_list.Count() << " " << (m_messages.Messages.empty() ? "" : m_messages.Messages[0].Text.toStdString());
  // Compared as bytes: a name read with U+FFFD would not encode back to \xE9. The order is that of
  // the dropped URLs, with the folder replaced by the file found in it.
  EXPECT_EQ(vt::core::EncodeFileName(m_list.Item(0).FilePath), song);
  EXPECT_EQ(vt::core::EncodeFileName(m_list.Item(1).FilePath), inner);
  EXPECT_EQ(vt::core::EncodeFileName(m_list.Item(2).FilePath), utf8);
  EXPECT_TRUE(m_messages.Messages.empty());
}

TEST_F(MainWindowListTest, DroppingFoldersWithoutAudioChangesNothing) {
  MakeFile(u"empty/readme.txt"_s, std::nullopt);
  Open();
  m_window->AcceptDroppedFiles();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(m_dir.filePath(u"empty"_s))});
  // Without the drag entering first, Qt never hands the drop to the window.
  QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_window.get(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_window.get(), &drop);
  EXPECT_EQ(AddsBeforeAMarker(), 0);
  EXPECT_EQ(m_list.Count(), 0);
  EXPECT_TRUE(m_messages.Messages.empty());
}

TEST_F(MainWindowListTest, RemoveWithNothingSelectedLeavesTheStatusText) {
  Open();
  AddAndWait({MakeFile(u"one.mp3"_s), MakeFile(u"two.mp3"_s), MakeFile(u"three.mp3"_s)});
  auto* count = m_window->findChild<QLabel*>(u"stbMainPanel1"_s);
  // The first added file was selected by itself, so the selection has to be cleared to get the
  // case under test.
  m_window->State().SelectNone();
  count->setText(u"marker"_s);  // a refresh would overwrite it
  m_window->Actions().actRemoveFromList->trigger();
  EXPECT_EQ(m_list.Count(), 3);
  EXPECT_EQ(count->text(), u"marker"_s);

  // With a selection, exactly the selected files go and the count follows.
  m_window->State().SelectOnly(1);
  // Extends the selection from row 1 to rows 1 and 2, so two.mp3 and three.mp3 go and one.mp3
  // stays.
  m_window->FileListWidget()->selectionModel()->select(m_list.index(2, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
  m_window->Actions().actRemoveFromList->trigger();
  EXPECT_EQ(Names(), QStringList{u"one.mp3"_s});
  EXPECT_EQ(count->text(), u"Total files: 1"_s);
  // One file remains, yet it does not inherit the selection of the removed rows.
  EXPECT_EQ(m_window->State().SelectedCount(), 0);
}

TEST_F(MainWindowListTest, SelectCommandsAndTheFirstAddedFile) {
  Open();
  AddAndWait({MakeFile(u"1.mp3"_s), MakeFile(u"2.mp3"_s), MakeFile(u"3.mp3"_s), MakeFile(u"4.mp3"_s)});
  vt::ui::PanelState& state = m_window->State();
  EXPECT_EQ(state.SelectedRows(), QList<int>{0});
  // Adding while something is selected leaves the selection alone.
  AddAndWait({MakeFile(u"5.mp3"_s)});
  EXPECT_EQ(state.SelectedRows(), QList<int>{0});

  int changes = 0;
  QObject::connect(&state, &vt::ui::PanelState::SelectionChanged, [&] { ++changes; });
  m_window->Actions().actSelectAll->trigger();
  EXPECT_EQ(state.SelectedCount(), 5);
  state.SelectOnly(1);
  m_window->FileListWidget()->selectionModel()->select(m_list.index(3, 0),
                                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
  // Reset here so that the signals from building the selection of rows 1 and 3 are not counted.
  changes = 0;
  m_window->Actions().actInvertSelection->trigger();
  // Of rows 0 to 4, 1 and 3 were selected, which leaves 0, 2 and 4. Inverting must be a single
  // change of selection: one signal, not one per row.
  EXPECT_EQ(state.SelectedRows(), (QList<int>{0, 2, 4}));
  EXPECT_EQ(changes, 1);
  m_window->Actions().actSelectNone->trigger();
  EXPECT_EQ(state.SelectedCount(), 0);
  m_window->findChild<QWidget*>(u"btSelectFirst1"_s)->setFocus();
  // Space presses a focused button, so this takes the keyboard route to the same selection.
  QTest::keyClick(m_window->findChild<QWidget*>(u"btSelectFirst1"_s), Qt::Key_Space);
  EXPECT_EQ(state.SelectedRows(), QList<int>{0});

  // Clear empties the list and the count.
  m_window->Actions().actClearList->trigger();
  EXPECT_EQ(m_list.Count(), 0);
  EXPECT_EQ(m_window->findChild<QLabel*>(u"stbMainPanel1"_s)->text(), u"Total files: 0"_s);
}

}  // namespace

namespace {

// Answers the folder picker that the next exec() shows: chooses folder, or cancels when empty.
void AnswerFolderPicker(const QString& folder, QString* title) {
  // Must be called before the action is triggered, because trigger() blocks inside the dialog. The
  // zero timer then fires in the dialog's own event loop. The folder is copied, but title is a
  // pointer and must stay valid until then.
  QTimer::singleShot(0, [folder, title] {
    auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(picker, nullptr);
    *title = picker->windowTitle();
    if (folder.isEmpty()) {
      picker->reject();
    } else {
      picker->setDirectory(folder);
      picker->selectFile(folder);
      // QFileDialog makes accept() protected, so it is called through QDialog. The call is virtual
      // and still runs the file dialog's own check of the selection.
      static_cast<QDialog*>(picker)->accept();
    }
  });
}

TEST_F(MainWindowListTest, AddDirectoryRemembersTheFolderEvenWhenItHoldsNoAudio) {
  MakeFile(u"music/a.mp3"_s);
  MakeFile(u"music/deep/b.wav"_s);
  MakeFile(u"texts/readme.txt"_s, std::nullopt);
  Open();
  QString title;
  AnswerFolderPicker(QString(), &title);
  m_window->Actions().actAddDirectory->trigger();
  EXPECT_EQ(title, u"Select directory to scan for supported file formats:"_s);
  EXPECT_TRUE(m_prefs.LastAddedDirectory.isEmpty());
  EXPECT_FALSE(QFile::exists(m_prefs.IniPath));

  AnswerFolderPicker(m_dir.filePath(u"texts"_s), &title);
  m_window->Actions().actAddDirectory->trigger();
  EXPECT_EQ(m_prefs.LastAddedDirectory, m_dir.filePath(u"texts"_s));
  EXPECT_EQ(vt::core::LoadPreferences(m_prefs.IniPath).LastAddedDirectory, m_dir.filePath(u"texts"_s));
  EXPECT_EQ(AddsBeforeAMarker(), 0);
  EXPECT_EQ(m_list.Count(), 0);
  EXPECT_TRUE(m_messages.Messages.empty());

  AnswerFolderPicker(m_dir.filePath(u"music"_s), &title);
  m_window->Actions().actAddDirectory->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return m_list.Count() == 2 && !m_list.IsAdding(); }, 30000));
  EXPECT_EQ(Names(), (QStringList{u"a.mp3"_s, u"b.wav"_s}));
  EXPECT_EQ(vt::core::LoadPreferences(m_prefs.IniPath).LastAddedDirectory, m_dir.filePath(u"music"_s));
}

// Add File and Add Directory with names that are not UTF-8: the pickers answer with Qt's reading
// of the name (U+FFFD for its bytes, as the widget and GTK dialogs do); the files added and the
// folder remembered are the real ones.
TEST_F(MainWindowListTest, AddFileAndAddDirectoryTakeNamesThatAreNotUtf8) {
  const QByteArray root = QFile::encodeName(m_dir.path());
  const QByteArray folder = root + "/Ordner-\xE9";
  const QByteArray inner = folder + "/a-\xFC.mp3";
  const QByteArray song = root + "/Lied-\xE9.mp3";
  struct Remove {
    QList<QByteArray> Paths;
    ~Remove() {
      // Backwards again: song, then inner, then the folder, which is empty by that time.
      for (auto it = Paths.crbegin(); it != Paths.crend(); ++it) (void)::remove(it->constData());
    }
  } remove{{folder, inner, song}};
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  for (const QByteArray& path : {inner, song}) ASSERT_TRUE(MakeDecodable(path));
  Open();
  // Past the widget dialog's own check, which finds no file under the U+FFFD name.
  const auto answer = [this](const QByteArray& name) {
    // The name is captured by value because the timer fires after this lambda has returned.
    QTimer::singleShot(0, [this, name] {
      auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (picker == nullptr) return;
      picker->setDirectory(m_dir.path());
      // decodeName gives the lossy reading of the name, so the window has to find the real file
      // from it.
      picker->selectFile(QFile::decodeName(name));
      // done() closes the dialog as accepted without the existence check in accept(). It is
      // protected in QFileDialog, hence the cast.
      static_cast<QDialog*>(picker)->done(QDialog::Accepted);
    });
  };
  answer("Ordner-\xE9");
  m_window->Actions().actAddDirectory->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return m_list.Count() == 1 && !m_list.IsAdding(); }, 30000));
  EXPECT_EQ(vt::core::EncodeFileName(m_list.Item(0).FilePath), inner);
  // The remembered folder must encode back to its real bytes, or the next use of it would name a
  // folder that does not exist.
  EXPECT_EQ(vt::core::EncodeFileName(m_prefs.LastAddedDirectory), folder);

  answer("Lied-\xE9.mp3");
  m_window->Actions().actAddFile->trigger();
  ASSERT_TRUE(QTest::qWaitFor([this] { return m_list.Count() == 2 && !m_list.IsAdding(); }, 30000));
  // The file is added behind the one from the folder, so it is row 1.
  EXPECT_EQ(vt::core::EncodeFileName(m_list.Item(1).FilePath), song);
  EXPECT_TRUE(m_messages.Messages.empty());
}

}  // namespace

namespace {

// A walk that finds these files at once.
vt::core::FileList::PathSearch Found(const QStringList& files) {
  return [files](const std::atomic<bool>&) { return files; };
}

// Holds a hand-over's walk on the list's scan thread until the test opens it; opens on
// destruction, so that a failed test does not leave the list waiting for the walk. The state is
// shared with the walk, which may run after a failed test's gate has gone.
class WalkGate {
 public:
  ~WalkGate() { Open(); }
  vt::core::FileList::PathSearch Hold(QStringList files) {
    return [state = m_state, files](const std::atomic<bool>&) {
      state->Entered.store(true);
      // Held there, it would hang the test instead of failing it.
      if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
        state->OnGuiThread.store(true);
      } else {
        state->Opened.wait(false);
      }
      return files;
    };
  }
  [[nodiscard]] bool Entered() const { return m_state->Entered.load(); }
  [[nodiscard]] bool RanOnGuiThread() const { return m_state->OnGuiThread.load(); }
  void Open() {
    m_state->Opened.store(true);
    m_state->Opened.notify_all();
  }

 private:
  struct State {
    std::atomic<bool> Entered{false};
    std::atomic<bool> OnGuiThread{false};
    std::atomic<bool> Opened{false};
  };
  std::shared_ptr<State> m_state = std::make_shared<State>();
};

// The walk of a hand-over runs off the window's thread: while it is held the window's timers
// fire, and the list counts as busy (no run can start) until its files are in.
TEST_F(MainWindowListTest, HandOverWalkLeavesTheWindowResponsiveAndTheListBusy) {
  Open();
  const QString song = MakeFile(u"walked/song.mp3"_s);
  WalkGate gate;
  QStringList steps;
  m_window->TakeHandOver(gate.Hold({song}), {}, [&steps] { steps << u"walked"_s; }, [&steps] { steps << u"in"_s; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Entered(); }, 30000));
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 30000));
  ticker.stop();
  EXPECT_FALSE(gate.RanOnGuiThread());
  EXPECT_TRUE(steps.isEmpty());
  EXPECT_TRUE(m_list.IsAdding());
  EXPECT_FALSE(m_window->Actions().actConvert->isEnabled());

  gate.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 2 && !m_list.IsAdding(); }, 30000));
  EXPECT_EQ(steps, (QStringList{u"walked"_s, u"in"_s}));
  EXPECT_EQ(Names(), QStringList{u"song.mp3"_s});
  EXPECT_TRUE(m_window->Actions().actConvert->isEnabled());
}

// A second hand-over whose walk would end first still comes in after the first one.
TEST_F(MainWindowListTest, HandOversKeepTheirOrderWhateverTheirWalksTake) {
  Open();
  const QString slow = MakeFile(u"slow.mp3"_s);
  const QString quick = MakeFile(u"quick.mp3"_s);
  WalkGate gate;
  QStringList steps;
  const auto step = [&steps](const QString& text) { return [&steps, text] { steps << text; }; };
  m_window->TakeHandOver(gate.Hold({slow}), {}, step(u"slow walked"_s), step(u"slow in"_s));
  m_window->TakeHandOver(Found({quick}), {}, step(u"quick walked"_s), step(u"quick in"_s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Entered(); }, 30000));
  // The quick walk is not started before the slow one's files are in.
  QTest::qWait(0);
  EXPECT_TRUE(steps.isEmpty());
  EXPECT_EQ(m_list.Count(), 0);

  gate.Open();
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps.size() == 4 && !m_list.IsAdding(); }, 30000));
  EXPECT_EQ(steps, (QStringList{u"slow walked"_s, u"slow in"_s, u"quick walked"_s, u"quick in"_s}));
  EXPECT_EQ(Names(), (QStringList{u"slow.mp3"_s, u"quick.mp3"_s}));
}

// The window closed, and its list gone, while a walk is under way: the walk is told to stop,
// the program ends without waiting for the folder, and nothing of the hand-over runs.
TEST_F(MainWindowListTest, ClosingTheWindowMidWalkStopsTheWalk) {
  std::atomic<bool> entered{false};
  std::atomic<bool> onGuiThread{false};
  std::atomic<bool> sawStop{false};
  QStringList steps;
  {
    vt::core::FileList list([](const QString&) { return std::optional<ProbeResult>(ProbeResult{}); }, m_messages);
    auto window = std::make_unique<vt::ui::TfmMain>(list, m_prefs, m_frontEnd, true);
    window->show();
    window->TakeHandOver(
        [&](const std::atomic<bool>& stop) {
          entered.store(true);
          // Held there, it would hang the test instead of failing it.
          if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            onGuiThread.store(true);
            return QStringList{};
          }
          stop.wait(false);  // a walk that only the stop ends
          sawStop.store(true);
          return QStringList{u"/never/listed.mp3"_s};
        },
        {}, [&steps] { steps << u"walked"_s; }, [&steps] { steps << u"in"_s; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 30000));
    window->close();
    window.reset();
  }
  EXPECT_FALSE(onGuiThread.load());
  EXPECT_TRUE(sawStop.load());
  QCoreApplication::processEvents();
  EXPECT_TRUE(steps.isEmpty());
}

// Files another start handed over join the list after the adds under way, or after the run
// that locks it; each hand-over learns when its own files are in.
TEST_F(MainWindowListTest, HandedOverFilesWaitForALockedListAndRaiseTheWindow) {
  Open();
  QStringList many;
  for (int i = 0; i < 40; ++i) many << MakeFile(u"many/%1.mp3"_s.arg(i, 2, 10, QChar(u'0')));
  const QString first = MakeFile(u"first.mp3"_s);
  const QString second = MakeFile(u"second.mp3"_s);
  QStringList seen;  // what the list held when each hand-over was told its files are in
  const auto whenIn = [this, &seen](const QString& label) {
    return [this, &seen, label] { seen << label + u' ' + QString::number(m_list.Count()); };
  };
  m_window->showMinimized();
  m_window->AddItemsToFileList(many);
  m_window->TakeHandOver(Found({first}), {}, {}, whenIn(u"first"_s));
  EXPECT_FALSE(m_window->isMinimized());
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1 && !m_list.IsAdding(); }, 30000));
  EXPECT_EQ(seen, QStringList{u"first 41"_s});
  EXPECT_EQ(Names().last(), u"first.mp3"_s);

  m_window->EnableDisableListControls(false);
  m_window->TakeHandOver(Found({second}), {}, {}, whenIn(u"second"_s));
  QCoreApplication::processEvents();
  EXPECT_EQ(m_list.Count(), 41);
  EXPECT_FALSE(m_list.IsAdding());
  m_window->EnableDisableListControls(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2 && !m_list.IsAdding(); }, 30000));
  EXPECT_EQ(seen, (QStringList{u"first 41"_s, u"second 42"_s}));
  EXPECT_EQ(Names().last(), u"second.mp3"_s);
}

// A folder add that finds no file ends without a trace (no AddFinished): a hand-over that came
// while its folder was being walked still joins the list once the walk is over.
TEST_F(MainWindowListTest, AHandOverBehindAFolderWithoutAudioStillComesIn) {
  Open();
  const QString song = MakeFile(u"handed/song.mp3"_s);
  ASSERT_TRUE(QDir().mkpath(m_dir.filePath(u"empty"_s)));
  // Shared with the scan thread, which may outlive this test's body when it fails.
  auto entered = std::make_shared<std::atomic<bool>>(false);
  auto open = std::make_shared<std::atomic<bool>>(false);
  m_list.SetFolderScanFunction([entered, open](const QString&, const std::atomic<bool>& stop) {
    entered->store(true);
    while (!open->load() && !stop.load()) QThread::msleep(1);
    return QStringList{};
  });
  m_list.AddWithFoldersAsync({m_dir.filePath(u"empty"_s)}, vt::core::FileList::FolderRule::FoldersOnly);
  ASSERT_TRUE(QTest::qWaitFor([&] { return entered->load(); }, 30000));
  bool in = false;
  m_window->TakeHandOver(Found({song}), {}, {}, [&in] { in = true; });
  open->store(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return in && !m_list.IsAdding(); }, 30000));
  EXPECT_EQ(Names(), QStringList{u"song.mp3"_s});
}

}  // namespace
