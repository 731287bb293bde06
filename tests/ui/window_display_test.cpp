// The window's boxes on a real screen (a private Xvfb): a report of many files that could not
// be added fits the screen with its OK button in view, and lists each file once.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QApplication>
#include <QMessageBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyleOptionProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <memory>

#include "audio/probe_audio_file.h"
#include "core/file_list.h"
#include "core/scan_folder.h"
#include "core/preferences.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/qt_printers.h"
#include "ui/file_list_view.h"
#include "ui/main_actions.h"
#include "ui/main_window.h"
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;

class WindowDisplayTest : public testing::Test {
 protected:
  WindowDisplayTest() : m_list(vt::audio::ProbeAudioFile, m_frontEnd) {
    m_prefs.IniPath = m_dir.filePath(u"Velotool.ini"_s);
    m_window = std::make_unique<vt::ui::TfmMain>(m_list, m_prefs, m_frontEnd, true);
    m_window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
  }
  // Files that look like audio by name but hold text.
  QStringList MakeBrokenFiles(int count) {
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
      paths << m_dir.filePath(u"broken song number %1 with a long name.mp3"_s.arg(i, 3, 10, QChar(u'0')));
      QFile file(paths.back());
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("not audio");
    }
    return paths;
  }

  QTemporaryDir m_dir;
  vt::ui::QtFrontEnd m_frontEnd;
  vt::core::FileList m_list;
  vt::core::Preferences m_prefs;
  std::unique_ptr<vt::ui::TfmMain> m_window;
};

TEST_F(WindowDisplayTest, ALongNotRecognizedReportFitsTheScreenAndListsEachFileOnce) {
  const QStringList broken = MakeBrokenFiles(95);
  QRect frame;
  QRect okButton;
  QStringList listed;
  bool scrolls = false;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible() || top->objectName() != u"MessageBox") continue;
      frame = top->frameGeometry();
      QAbstractButton* ok = nullptr;
      for (QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
        if (QString(button->text()).remove(u'&') == u"OK") ok = button;
      }
      ASSERT_NE(ok, nullptr);
      okButton = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
      if (auto* list = top->findChild<QPlainTextEdit*>(u"memList"_s)) {
        listed = list->toPlainText().split(u'\n');
        scrolls = list->verticalScrollBar()->maximum() > 0;
      } else if (auto* box = qobject_cast<QMessageBox*>(top)) {  // the whole report in its text
        listed = box->text().split(u"\r\n"_s, Qt::SkipEmptyParts).mid(1);
      }
      ok->click();
    }
  });
  watcher.start(20);
  // A folder scan's files, and the first one named on its own as well.
  m_window->AddItemsToFileList(QStringList{broken.front()} + broken);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !listed.isEmpty() && !m_list.IsAdding(); }, 60000));
  const QRect screen = m_window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(frame)) << "box " << frame.height() << " px tall on a screen of " << screen.height();
  EXPECT_TRUE(screen.contains(okButton));
  EXPECT_TRUE(scrolls);
  EXPECT_EQ(listed.size(), broken.size());
  EXPECT_TRUE(listed == broken);
}

// The add's progress beside the file count: "Adding 99999 of 99999" on one line in full, at the
// window's default width and at any other.
TEST_F(WindowDisplayTest, TheAddProgressFitsTheLargestCountAtAnyWindowWidth) {
  auto* bar = m_window->findChild<QProgressBar*>(u"prbAdding"_s);
  ASSERT_NE(bar, nullptr);
  bar->setRange(0, 99999);
  bar->setValue(99999);
  bar->show();
  const int defaultWidth = m_window->width();
  for (const int width : {defaultWidth, 560, 1200}) {
    m_window->resize(width, m_window->height());
    QTest::qWait(50);
    QStyleOptionProgressBar option;
    option.initFrom(bar);
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.progress = bar->value();
    option.text = bar->text();
    option.textVisible = true;
    option.state |= QStyle::State_Horizontal;
    const QRect label = bar->style()->subElementRect(QStyle::SE_ProgressBarLabel, &option, bar);
    EXPECT_EQ(bar->text(), u"Adding 99999 of 99999"_s);
    EXPECT_GE(label.width(), bar->fontMetrics().horizontalAdvance(bar->text()))
        << "window " << width << " px, bar " << bar->width() << " px";
    EXPECT_GE(label.height(), bar->fontMetrics().height()) << "window " << width << " px";
  }
}

// A folder dropped on the window on a real screen, its scan held as a slow share would hold it:
// the window goes on painting with the add under way (Convert off, nothing listed yet), and the
// folder's files arrive in the walk's order. VT_SHOT_DIR, when set, gets a picture of each.
TEST_F(WindowDisplayTest, ADroppedFolderIsScannedWhileTheWindowGoesOnPainting) {
  const QString share = m_dir.filePath(u"share"_s);
  ASSERT_TRUE(QDir().mkpath(share));
  const QString tone = m_dir.filePath(u"tone.wav"_s);
  ASSERT_TRUE(vt::audio::testing::WriteTestWav(tone, 8000, 1, vt::audio::testing::Sine(440, 0.2, 8000, 1)));
  for (int folder = 0; folder < 4; ++folder) {
    ASSERT_TRUE(QDir().mkpath(share + u"/disc %1"_s.arg(folder + 1)));
    for (int track = 1; track <= 30; ++track) {
      ASSERT_TRUE(QFile::copy(tone, share + u"/disc %1/track %2.wav"_s.arg(folder + 1).arg(track, 2, 10, QChar(u'0'))));
    }
  }
  std::atomic<bool> open{false};
  std::atomic<bool> entered{false};
  m_list.SetFolderScanFunction([&](const QString& folder, const std::atomic<bool>& stop) {
    entered.store(true);
    // Held on the window's own thread it would hang the test instead of failing it.
    const bool onWindowThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    while (!onWindowThread && !open.load() && !stop.load()) QThread::msleep(5);
    return vt::core::ScanForSupportedAudioFiles(folder, true, nullptr, &stop);
  });
  const auto shoot = [this](const char* name) {
    const QString dir = qEnvironmentVariable("VT_SHOT_DIR");
    if (dir.isEmpty()) return;
    QTest::qWait(100);
    m_window->screen()->grabWindow(m_window->winId()).save(dir + u"/"_s + QString::fromUtf8(name) + u".png"_s);
  };
  m_window->resize(900, 500);
  m_window->AcceptDroppedFiles();
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(share)});
  QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_window.get(), &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(m_window.get(), &drop);
  ASSERT_TRUE(QTest::qWaitFor([&] { return entered.load(); }, 30000));
  // The scan is held: the window still takes events and repaints.
  int painted = 0;
  struct PaintCounter : QObject {
    int* Count;
    explicit PaintCounter(int* count) : Count(count) {}
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++*Count;
      return false;
    }
  } counter(&painted);
  m_window->FileListWidget()->viewport()->installEventFilter(&counter);
  m_window->FileListWidget()->viewport()->update();
  ASSERT_TRUE(QTest::qWaitFor([&] { return painted > 0; }, 30000));
  EXPECT_TRUE(m_list.IsAdding());
  EXPECT_EQ(m_list.Count(), 0);
  EXPECT_FALSE(m_window->Actions().actConvert->isEnabled());
  shoot("drop_while_scanning");
  open.store(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m_list.IsAdding(); }, 60000));
  m_window->FileListWidget()->viewport()->removeEventFilter(&counter);
  ASSERT_EQ(m_list.Count(), 120);
  EXPECT_EQ(m_list.Item(0).FilePath, share + u"/disc 1/track 01.wav"_s);
  EXPECT_EQ(m_list.Item(119).FilePath, share + u"/disc 4/track 30.wav"_s);
  EXPECT_TRUE(m_window->Actions().actConvert->isEnabled());
  shoot("drop_after_scanning");
}

}  // namespace
