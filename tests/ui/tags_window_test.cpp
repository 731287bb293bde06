// The Tags tab inside the main window: its keys, and tags typed there reaching the files a
// conversion started from the window writes (encoded by lame and oggenc, read back by ffprobe).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "audio/probe_audio_file.h"
#include "core/file_list.h"
#include "core/preferences.h"
#include "tests/conversion/conversion_fixtures.h"
#include "tests/support/scripted_front_end.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;

// A shown window over a list of real sine files, probed as the program probes them.
class TagsWindowTest : public testing::Test {
 protected:
  // Members are built in the order of their declaration, so m_messages exists by the time m_list
  // is given it.
  TagsWindowTest() : m_list(vt::audio::ProbeAudioFile, m_messages) {
    m_prefs.IniPath = m_dir.filePath(u"Velotool.ini"_s);
    m_window = std::make_unique<vt::ui::TfmMain>(m_list, m_prefs, m_frontEnd, true);
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    // EXPECT, as an ASSERT cannot return from a constructor. Without an active window
    // QApplication::focusWidget() is null, and the key tests send their keys there.
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
  }

  // File i lands in row i - 1: with a count of 3, "Song 1.wav" is row 0 and "Song 3.wav" is row 2.
  // A failed ASSERT leaves only this helper; the test itself goes on.
  void ListSines(int count) {
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
      const QString path = m_dir.filePath(u"src/Song %1.wav"_s.arg(i));
      ASSERT_TRUE(vt::conversion::testing::MakeSineWav(path, 1.0, 2, 300 + 100 * i));
      paths << path;
    }
    ASSERT_EQ(m_list.AddItemsToFileList(paths).AddedCount, count);
  }
  template <typename W>
  W* Child(const char* name) const {
    // A missing widget is recorded as a failure under its name, and null is still returned: ASSERT
    // works only in functions that return void.
    auto* widget = m_window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // The tab page has to be the current one before its fields can take the keyboard focus.
  void ShowTagsTab() { Child<QTabWidget>("pcRight")->setCurrentWidget(Child<QWidget>("tsTags")); }
  void TypeInto(const char* field, const QString& text) {
    auto* edit = Child<QLineEdit>(field);
    edit->setFocus();
    // With the old text selected, the first character typed replaces it.
    edit->selectAll();
    // One key event per character, with its text: QTest's key names stop at ASCII.
    for (const QChar c : text) {
      // The line edit inserts the text the event carries; Key_unknown matches no editing key. A
      // QChar is one UTF-16 unit, so a character beyond U+FFFF would arrive as two events.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &press);
      QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edit, &release);
    }
  }

  QTemporaryDir m_dir;
  vt::test::ScriptedFrontEnd m_messages;
  vt::core::FileList m_list;
  vt::core::Preferences m_prefs;
  vt::ui::QtFrontEnd m_frontEnd;
  // Declared last and so destroyed first, while the list, preferences and front end it was given
  // are still alive.
  std::unique_ptr<vt::ui::TfmMain> m_window;
};

TEST_F(TagsWindowTest, AltDownAndAltUpStepThroughTheListWithWrapAround) {
  ListSines(3);
  ShowTagsTab();
  m_window->State().SelectOnly(0);
  EXPECT_EQ(Child<QLineEdit>("edTitle")->text(), QString());
  TypeInto("edTitle", u"first"_s);
  const struct {
    Qt::Key key;
    int expected;
  } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 0}, {Qt::Key_Up, 2}, {Qt::Key_Up, 1}};
  for (const auto& step : steps) {
    // The focus is looked up anew at each step, so the key goes wherever the previous change of
    // selection left it.
    QTest::keyClick(QApplication::focusWidget(), step.key, Qt::AltModifier);
    EXPECT_EQ(m_window->State().SelectedRows(), QList<int>{step.expected});
  }
  // The table ends on row 1, so one more Up returns to row 0, where the title was typed.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::AltModifier);
  EXPECT_EQ(Child<QLineEdit>("edTitle")->text(), u"first"_s);

  // With two selected the keys do nothing: the tab shows its message instead.
  m_window->State().SelectAll();
  QTest::keyClick(m_window.get(), Qt::Key_Down, Qt::AltModifier);
  // All three rows are selected here, and a count still at 3 shows that the key moved nothing.
  EXPECT_EQ(m_window->State().SelectedCount(), 3);
  EXPECT_FALSE(Child<QWidget>("laTagsMessage")->isHidden());
}

TEST_F(TagsWindowTest, TagsTypedInTheWindowReachMp3AndOggOutputs) {
  ListSines(2);
  ShowTagsTab();
  // Only row 1, "Song 2.wav", gets typed tags; row 0 stays bare for comparison.
  m_window->State().SelectOnly(1);
  // Quotes, a variable and backticks would be altered if a shell read them on the way to the
  // encoder.
  const QString title = u"Say \"Hi\" 'twice' $HOME; `x`"_s;
  const QString artist = u"Åsa Ørn — Ünïcödé"_s;
  TypeInto("edTitle", title);
  TypeInto("edArtist", artist);
  TypeInto("edYear", u"1999"_s);
  QTest::mouseClick(Child<QCheckBox>("cbAutonumerate"), Qt::LeftButton);
  ASSERT_TRUE(m_window->State().Autonumerate);
  ASSERT_EQ(m_list.Item(1).Tags.Title, title);
  // The item itself has no number, so the track numbers found in the outputs must come from
  // Autonumerate.
  ASSERT_EQ(m_list.Item(1).Tags.TrackNo, -1);

  const struct {
    vt::core::OutputFormatKind format;
    const char* extension;
  } outputs[] = {{vt::core::OutputFormatKind::MP3, "mp3"}, {vt::core::OutputFormatKind::OGG, "ogg"}};
  for (const auto& output : outputs) {
    const QString dest = m_dir.filePath(QString::fromLatin1(output.extension));
    m_prefs.Conversion.OutputFormat = output.format;
    m_prefs.Conversion.DestFolders = {dest};
    m_prefs.Conversion.OpenDestFolder = false;
    m_prefs.Conversion.CreatePlaylist = false;
    // Convert: the setup dialog with these options, then every box of the run answered.
    bool setupSeen = false;
    QTimer answer;
    answer.setInterval(20);
    // The timer runs before the action is triggered because a modal dialog may hold trigger() in
    // its own event loop, where only events such as this timeout can still answer it.
    QObject::connect(&answer, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (modal->objectName() == u"fmConversionSetup"_s) {
        // Noted before the click, which may not return until much later.
        setupSeen = true;
        modal->findChild<QPushButton*>(u"btConvert"_s)->click();
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        box->accept();
      }
    });
    answer.start();
    m_window->findChild<QAction*>(u"actConvert"_s)->trigger();
    // The run may go on after the action returns; it ends within the deadline in any case.
    QElapsedTimer clock;
    clock.start();
    // The wait needs both conditions: Converting() may be false before the run has begun, and the
    // file may exist while it is still being written.
    const QString second = dest + u"/Song 2."_s + QString::fromLatin1(output.extension);
    while ((m_window->Converting() || !QFileInfo::exists(second)) && clock.elapsed() < 120000) QTest::qWait(50);
    answer.stop();
    ASSERT_TRUE(setupSeen);
    ASSERT_TRUE(QFileInfo::exists(second)) << second.toStdString();

    const auto tags = vt::conversion::testing::ProbeTags(second);
    EXPECT_EQ(tags.value(u"title"_s), title) << output.extension;
    EXPECT_EQ(tags.value(u"artist"_s), artist) << output.extension;
    // The year may be reported under either key: "date" is taken first, "year" if that is absent.
    EXPECT_EQ(tags.value(u"date"_s, tags.value(u"year"_s)), u"1999"_s) << output.extension;
    // Takes the part before a slash, so "2/2" and "2" both give "2", the number of row 1.
    EXPECT_EQ(tags.value(u"track"_s).section(u'/', 0, 0), u"2"_s) << output.extension;
    const auto first = vt::conversion::testing::ProbeTags(dest + u"/Song 1."_s + QString::fromLatin1(output.extension));
    EXPECT_EQ(first.value(u"track"_s).section(u'/', 0, 0), u"1"_s) << output.extension;
    // The artist typed for row 1 must not spill over into the other file of the same run.
    EXPECT_FALSE(first.contains(u"artist"_s)) << output.extension;
  }
  // The sources keep their own tags; Autonumerate changed no item.
  EXPECT_EQ(m_list.Item(1).Tags.TrackNo, -1);
  EXPECT_EQ(m_list.Item(0).Tags.Title, QString());
}

}  // namespace
