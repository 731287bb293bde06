// A conversion started from the real window on a real display (run on a private Xvfb): the keys
// open the setup dialog, Convert starts the run, the progress window shows, and the outputs
// and the playlist are written; Cancel during the second file interrupts the run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

#include "audio/probe_audio_file.h"
#include "conversion/conversion_job.h"
#include "core/file_list.h"
#include "core/file_name_bytes.h"
#include "core/preferences.h"
#include "tests/conversion/conversion_fixtures.h"
#include "tests/support/byte_names.h"
#include "tests/support/private_user_folders.h"
#include "tests/support/qt_printers.h"
#include "ui/file_list_view.h"
#include "ui/main_window.h"
#include "ui/panel_state.h"
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;

// Plays the user: answers the setup dialog with Convert, watches the progress window and
// closes the final message box.
class User : public QObject {
 public:
  User() {
    connect(&m_timer, &QTimer::timeout, this, &User::Look);
    m_timer.start(10);
  }
  bool SawProgress = false;
  QStringList Messages;
  // The Replace question: answered with this button, "to all files"; what it looked like.
  const char* ReplaceAnswer = "btSkip";
  int Questions = 0;
  bool ReplaceOffered = false;
  QRect QuestionFrame;
  QRect ProgressFrame;  // at the question; empty when the progress window was not shown
  // Quitting during the run: once the step names QuitAt, the window is closed by QuitBy
  // ("alt_x" or the close box) and the question answered with QuitAnswer.
  QString QuitAt;
  QWidget* Window = nullptr;
  const char* QuitBy = "alt_x";
  QMessageBox::StandardButton QuitAnswer = QMessageBox::No;
  bool AnswerOnceTheRunHasEnded = false;  // the user is slow: the run ends while the question is open
  QStringList QuitQuestions;
  bool ConvertingAtQuestion = false;

 private:
  void Look() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      if (top->objectName() == u"fmConversionSetup") {
        top->findChild<QPushButton*>(u"btConvert"_s)->click();
      } else if (top->objectName() == u"fmProgress") {
        SawProgress = true;
        if (!QuitAt.isEmpty() && QuitQuestions.isEmpty() && !m_quitting && Shows(top, QuitAt)) {
          m_quitting = true;
          // From the event loop, not from inside this timer's call: the question runs its own loop.
          QTimer::singleShot(0, Window, [this] {
            if (QString::fromLatin1(QuitBy) == u"alt_x") {
              QApplication::setActiveWindow(Window);
              QTest::keyClick(Window, Qt::Key_X, Qt::AltModifier);
            } else {
              Window->close();
            }
          });
        }
      } else if (top->objectName() == u"fmReplace") {
        ++Questions;
        ReplaceOffered = top->findChild<QPushButton*>(u"btReplace"_s)->isEnabled();
        QuestionFrame = top->frameGeometry();
        for (QWidget* other : QApplication::topLevelWidgets()) {
          if (other->isVisible() && other->objectName() == u"fmProgress") ProgressFrame = other->frameGeometry();
        }
        top->findChild<QCheckBox*>(u"cbApplyToAll"_s)->setChecked(true);
        top->findChild<QPushButton*>(QString::fromLatin1(ReplaceAnswer))->click();
      } else if (auto* question = qobject_cast<QMessageBox*>(top); question && question->button(QMessageBox::Yes)) {
        if (m_answering.contains(question)) continue;
        QuitQuestions.append(question->windowTitle() + u": "_s + question->text());
        ConvertingAtQuestion = static_cast<vt::ui::TfmMain*>(Window)->Converting();
        if (!AnswerOnceTheRunHasEnded) {
          question->button(QuitAnswer)->click();
          continue;
        }
        m_answering.insert(question);
        auto* wait = new QTimer(question);
        connect(wait, &QTimer::timeout, question, [this, question] {
          if (!static_cast<vt::ui::TfmMain*>(Window)->Converting() && !Messages.isEmpty()) question->button(QuitAnswer)->click();
        });
        wait->start(10);
      } else if (auto* box = qobject_cast<QMessageBox*>(top)) {
        Messages.append(box->text());
        box->button(QMessageBox::Ok)->click();
      }
    }
  }
  static bool Shows(QWidget* window, const QString& text) {
    for (QLabel* label : window->findChildren<QLabel*>())
      if (label->text().contains(text)) return true;
    return false;
  }
  bool m_quitting = false;
  QSet<QMessageBox*> m_answering;
  QTimer m_timer;
};

// The window's front end, which also tells the test of every progress value it has shown: the
// test acts on the run's own progress rather than on what a timer happens to see.
class WatchedFrontEnd : public vt::ui::QtFrontEnd {
 public:
  void ProgressChanged(const vt::core::RunProgress& progress) override {
    QtFrontEnd::ProgressChanged(progress);
    if (AfterProgress) AfterProgress(progress);
  }
  std::function<void(const vt::core::RunProgress&)> AfterProgress;
};

class WindowConversionTest : public testing::Test {
 protected:
  WindowConversionTest() : m_list(vt::audio::ProbeAudioFile, m_frontEnd) {
    m_prefs.IniPath = m_dir.filePath(u"Velotool.ini"_s);
    m_out = m_dir.filePath(u"out"_s);
    m_prefs.Conversion.DestFolders = {m_out};
    m_prefs.Conversion.OutputFormat = vt::core::OutputFormatKind::WAV;  // no encoder needed
    m_prefs.Conversion.OpenDestFolder = false;
    m_prefs.Conversion.CreatePlaylist = true;
    m_prefs.ConversionJobs = 1;  // one file after the other: the cancel case counts on it
    for (const char* name : {"first", "second", "third"}) {
      const QString path = m_dir.filePath(QString::fromLatin1(name) + u".wav"_s);
      EXPECT_TRUE(vt::conversion::testing::MakeSineWav(path, 40, 2));
      m_sources.append(path);
    }
    m_window = std::make_unique<vt::ui::TfmMain>(m_list, m_prefs, m_frontEnd, true);
    m_window->show();
    m_window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->AddItemsToFileList(m_sources);
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_list.Count() == 3; }, 60000));
    // A tempo change makes the time-stretcher work, so that each file takes a moment.
    for (int row = 0; row < 3; ++row) m_list.SetTempoScaling(row, -20);
  }

  // Ctrl+R in the window, then waits until the run is over and its message box closed.
  void ConvertByKeys(User& user) {
    QApplication::setActiveWindow(m_window.get());
    QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !user.Messages.isEmpty() && m_window->State().ListControlsEnabled(); },
                                240000));
  }

  QStringList PlaylistLines() const {
    QFile file(m_out + u"/Playlist.m3u"_s);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.endsWith(u"\r\n"_s));
    return text.split(u"\r\n"_s, Qt::SkipEmptyParts);
  }

  QTemporaryDir m_dir;
  WatchedFrontEnd m_frontEnd;
  vt::core::FileList m_list;
  vt::core::Preferences m_prefs;
  QString m_out;
  QStringList m_sources;
  std::unique_ptr<vt::ui::TfmMain> m_window;
};

TEST_F(WindowConversionTest, ConvertsTheListAndWritesThePlaylist) {
  User user;
  ConvertByKeys(user);
  EXPECT_TRUE(user.SawProgress);
  EXPECT_EQ(user.Messages, QStringList{u"Conversion is done!"_s});
  EXPECT_EQ(PlaylistLines(), (QStringList{u"first.wav"_s, u"second.wav"_s, u"third.wav"_s}));
  for (const char* name : {"first", "second", "third"}) {
    const auto decoded = vt::conversion::testing::Decode(m_out + u"/"_s + QString::fromLatin1(name) + u".wav"_s);
    // 40 s at -20 % tempo last 50 s.
    EXPECT_NEAR(decoded.Seconds(), 50.0, 0.5) << name;
  }
  EXPECT_TRUE(m_window->Actions().actConvert->isEnabled());
}

TEST_F(WindowConversionTest, CancelDuringTheSecondFileKeepsOnlyTheFirst) {
  // Cancel in the progress window as soon as it shows the second file: at its first value, not
  // when a timer next looks.
  bool cancelled = false;
  m_frontEnd.AfterProgress = [&](const vt::core::RunProgress& progress) {
    if (cancelled || !progress.Shown || !progress.StepText.endsWith(u"second.wav"_s)) return;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->isVisible() && top->objectName() == u"fmProgress"_s) {
        top->findChild<QPushButton*>(u"btCancel"_s)->click();
        cancelled = true;
        std::printf("[ figures  ] Cancel at %d %% of the second file\n", progress.FileValue);
      }
    }
  };
  // The first file needs no stretching; the second goes through the slow stretcher at half
  // tempo and a new pitch, so that its first progress value reaches the window long before its
  // end, however the machine shares its time between the worker and the window.
  m_list.SetSpeeds(0, 0, 0, 0);
  m_list.SetSpeeds(1, -50, 3, 0);
  m_prefs.TimeStretchEngine = vt::core::TimeStretchEngine::HighQuality;
  User user;
  ConvertByKeys(user);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(user.Messages, QStringList{u"Conversion was interrupted by user."_s});
  EXPECT_EQ(PlaylistLines(), QStringList{u"first.wav"_s});
  EXPECT_FALSE(QFile::exists(m_out + u"/third.wav"_s));
  EXPECT_TRUE(m_window->FileListWidget()->isEnabled());
}

// Asked about an existing output, the question stands beside the progress window, both in
// view on the screen; an output that would overwrite its own source gets no Replace at all.
struct QuestionCase {
  const char* label;
  bool intoSourceFolder;  // the outputs are the sources themselves
  const char* answer;
  bool replaceOffered;
};
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.label; }
class WindowQuestionTest : public WindowConversionTest, public testing::WithParamInterface<QuestionCase> {};

TEST_P(WindowQuestionTest, TheQuestionLeavesTheProgressInViewAndOffersOnlyWhatCanBeDone) {
  m_prefs.Conversion.OverwritingOption = vt::core::OverwriteMode::Ask;
  m_prefs.Conversion.CreatePlaylist = false;
  QByteArray before;
  if (GetParam().intoSourceFolder) {
    m_prefs.Conversion.DestFolders = {m_dir.path()};
    QFile source(m_sources[0]);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    before = source.readAll();
  } else {
    ASSERT_TRUE(QDir().mkpath(m_out));
    QFile old(m_out + u"/first.wav"_s);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  User user;
  user.ReplaceAnswer = GetParam().answer;
  ConvertByKeys(user);
  EXPECT_EQ(user.Messages, QStringList{u"Conversion is done!"_s});
  EXPECT_EQ(user.Questions, 1);  // answered for all files
  EXPECT_EQ(user.ReplaceOffered, GetParam().replaceOffered);
  ASSERT_FALSE(user.ProgressFrame.isEmpty()) << "no progress window during the question";
  EXPECT_FALSE(user.QuestionFrame.intersects(user.ProgressFrame))
      << "question " << user.QuestionFrame.x() << "," << user.QuestionFrame.y() << " progress "
      << user.ProgressFrame.x() << "," << user.ProgressFrame.y();
  const QRect screen = m_window->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(user.QuestionFrame));
  EXPECT_TRUE(screen.contains(user.ProgressFrame));
  if (GetParam().intoSourceFolder) {
    QFile source(m_sources[0]);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    EXPECT_EQ(source.readAll(), before);
  } else {
    EXPECT_NEAR(vt::conversion::testing::Decode(m_out + u"/first.wav"_s).Seconds(), 50.0, 0.5);
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, WindowQuestionTest,
                         testing::Values(QuestionCase{"existing_output", false, "btReplace", true},
                                         QuestionCase{"output_is_the_source", true, "btSkip", false}),
                         [](const testing::TestParamInfo<QuestionCase>& param) { return std::string(param.param.label); });

// Exit (Alt+X) or the close box during a run asks first. No: the run goes on to its end and the
// window stays. Yes: the run is cancelled as Cancel would, and the window closes once it has
// ended, without the outcome message.
// Calls back when the widget is hidden.
class HideWatch : public QObject {
 public:
  HideWatch(QWidget* widget, std::function<void()> onHide) : m_onHide(std::move(onHide)) {
    widget->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Hide) m_onHide();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_onHide;
};

struct QuitCase {
  const char* label;
  const char* by;
  QMessageBox::StandardButton answer;
  bool late = false;  // answered only after the run has ended by itself
};
void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.label; }
class WindowQuitTest : public WindowConversionTest, public testing::WithParamInterface<QuitCase> {};

TEST_P(WindowQuitTest, QuittingDuringARunAsksAndStopsTheRunFirst) {
  // Not the test program's end: a closed window would end its later event loops.
  QApplication::setQuitOnLastWindowClosed(false);
  const bool stop = GetParam().answer == QMessageBox::Yes && !GetParam().late;
  User user;
  // Yes during the first file, two files before the end: the run is still on when it is cancelled.
  user.QuitAt = stop ? u"first.wav"_s : u"second.wav"_s;
  user.Window = m_window.get();
  user.QuitBy = GetParam().by;
  user.QuitAnswer = GetParam().answer;
  user.AnswerOnceTheRunHasEnded = GetParam().late;
  // What the window was doing when it went: a run still writing would leave half an output.
  std::optional<bool> convertingAtHide;
  HideWatch watch(m_window.get(), [&] { convertingAtHide = m_window->Converting(); });
  QApplication::setActiveWindow(m_window.get());
  QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
  if (GetParam().answer == QMessageBox::Yes) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_window->isVisible(); }, 240000)) << "the window stayed";
  } else {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !user.Messages.isEmpty() && !m_window->Converting(); }, 240000));
  }
  // An outcome message, were one to come, is shown before the job can be deleted (its
  // deferred delete waits for the message box's own loop): once it is gone, nothing else comes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return m_window->findChild<vt::conversion::ConversionJob*>() == nullptr; },
                              60000));
  QApplication::setQuitOnLastWindowClosed(true);
  EXPECT_EQ(user.QuitQuestions, QStringList{u"Exit: A conversion is running. Stop it and quit?"_s});
  EXPECT_TRUE(user.ConvertingAtQuestion);
  EXPECT_FALSE(m_window->Converting());
  EXPECT_EQ(m_window->findChild<vt::conversion::ConversionJob*>(), nullptr);
  if (stop) {
    EXPECT_TRUE(user.Messages.isEmpty()) << user.Messages.join(u" | "_s).toStdString();
    ASSERT_TRUE(convertingAtHide.has_value());
    EXPECT_FALSE(*convertingAtHide) << "the window closed before the run had ended";
    EXPECT_FALSE(QFile::exists(m_out + u"/third.wav"_s));
    EXPECT_FALSE(PlaylistLines().contains(u"third.wav"_s));
  } else {
    EXPECT_NEAR(vt::conversion::testing::Decode(m_out + u"/first.wav"_s).Seconds(), 50.0, 0.5);
    // The run went on to its end; a late Yes then quits.
    EXPECT_EQ(user.Messages, QStringList{u"Conversion is done!"_s});
    EXPECT_EQ(m_window->isVisible(), !GetParam().late);
    EXPECT_EQ(PlaylistLines(), (QStringList{u"first.wav"_s, u"second.wav"_s, u"third.wav"_s}));
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, WindowQuitTest,
                         testing::Values(QuitCase{"alt_x_no", "alt_x", QMessageBox::No},
                                         QuitCase{"alt_x_yes", "alt_x", QMessageBox::Yes},
                                         QuitCase{"close_box_no", "close_box", QMessageBox::No},
                                         QuitCase{"close_box_yes", "close_box", QMessageBox::Yes},
                                         QuitCase{"yes_after_the_run_ended", "alt_x", QMessageBox::Yes, true}),
                         [](const testing::TestParamInfo<QuitCase>& param) { return std::string(param.param.label); });

// A destination whose bytes are not UTF-8 (kept in the preferences, shown in the setup dialog)
// is the folder the run makes and writes into, and the one saved for the next start; no folder
// with U+FFFD in its name appears beside it.
TEST_F(WindowConversionTest, ADestinationThatIsNotUtf8IsMadeAndUsedAsItIs) {
  const QByteArray parent = QFile::encodeName(m_dir.path()) + "/dest";
  ASSERT_EQ(::mkdir(parent.constData(), 0755), 0);
  const QByteArray out = parent + "/Ausgabe-\xE9t\xE9";
  m_prefs.Conversion.DestFolders = {vt::core::DecodeFileName(out)};
  for (int row = 0; row < 3; ++row) m_list.SetTempoScaling(row, 0);  // quick: passed through
  User user;
  ConvertByKeys(user);
  EXPECT_EQ(user.Messages, QStringList{u"Conversion is done!"_s});
  EXPECT_EQ(vt::test::FolderEntries(parent), QList<QByteArray>{"Ausgabe-\xE9t\xE9"});
  const QList<QByteArray> names = vt::test::FolderEntries(out);
  EXPECT_EQ(names, (QList<QByteArray>{"Playlist.m3u", "first.wav", "second.wav", "third.wav"}));
  EXPECT_EQ(vt::core::LoadPreferences(m_prefs.IniPath).Conversion.DestFolders.value(0), vt::core::DecodeFileName(out));
  for (const char* name : {"first.wav", "second.wav", "third.wav", "Playlist.m3u"}) ::remove((out + "/" + name).constData());
  ::rmdir(out.constData());
}

// The encoder found through a PATH folder whose bytes are not UTF-8 (Qt's qEnvironmentVariable
// read it with U+FFFD: "not found").
TEST_F(WindowConversionTest, AnEncoderInAPathFolderThatIsNotUtf8IsFound) {
  const QByteArray folder = QFile::encodeName(m_dir.path()) + "/bin-\xE9";
  const QByteArray lame = folder + "/lame";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  {
    QFile script(u"%1/lame-wrapper"_s.arg(m_dir.path()));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\nexec /usr/bin/lame \"$@\"\n");
  }
  ASSERT_EQ(::rename(QFile::encodeName(m_dir.path() + u"/lame-wrapper"_s).constData(), lame.constData()), 0);
  ASSERT_EQ(::chmod(lame.constData(), 0755), 0);
  const QByteArray path = qgetenv("PATH");
  qputenv("PATH", folder);
  m_prefs.Conversion.OutputFormat = vt::core::OutputFormatKind::MP3;
  m_prefs.Conversion.CreatePlaylist = false;
  for (int row = 0; row < 3; ++row) m_list.SetTempoScaling(row, 0);
  User user;
  ConvertByKeys(user);
  qputenv("PATH", path);
  ::remove(lame.constData());
  ::rmdir(folder.constData());
  EXPECT_EQ(user.Messages, QStringList{u"Conversion is done!"_s});
  for (const char* name : {"first", "second", "third"}) {
    EXPECT_NEAR(vt::conversion::testing::Decode(m_out + u"/"_s + QString::fromLatin1(name) + u".mp3"_s).Seconds(), 40.0,
                0.5)
        << name;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // A real display when there is one (tests/support/on_private_display.sh), else the offscreen platform.
  if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("SDL_AUDIODRIVER", "dummy");
  qputenv("LC_ALL", "C.UTF-8");
  const vt::test::PrivateUserFolders folders;
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
