// A conversion job over the window's Qt front end, answered as a user would: the progress
// window shows while the worker converts, the Replace question is a modal dialog on the GUI
// thread, the outcome a message box once the progress window has gone.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "conversion/conversion_fixtures.h"
#include "conversion/conversion_job.h"
#include "core/message_table.h"
#include "ui/progress_window.h"
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;
using vt::conversion::ConversionJob;
using vt::conversion::RunOutcome;

vt::ui::ProgressWindow* OpenProgressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = qobject_cast<vt::ui::ProgressWindow*>(w); p != nullptr && p->isVisible()) return p;
  }
  return nullptr;
}

TEST(QtFrontEndWithAJob, ShowsProgressAsksOnTheGuiThreadAndReportsTheOutcome) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString out = dir.filePath(u"out"_s);
  std::vector<vt::core::AudioFileItem> items;
  for (const QString& name : {u"a.wav"_s, u"b.wav"_s}) {
    const QString path = dir.filePath(u"src/"_s + name);
    ASSERT_TRUE(vt::conversion::testing::MakeSineWav(path, 2.0, 2));
    vt::core::AudioFileItem item;
    item.FilePath = path;
    item.FileDir = dir.filePath(u"src/"_s);
    item.FileName = name;
    item.SampleRate = 44100;
    item.Channels = 2;
    items.push_back(item);
  }
  ASSERT_TRUE(QDir().mkpath(out));
  QFile existing(out + u"/b.wav"_s);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.write("old");
  existing.close();

  vt::conversion::RunSettings settings;
  settings.Options.DestFolders = {out};
  settings.Options.OpenDestFolder = false;
  settings.Options.OutputFormat = vt::core::OutputFormatKind::WAV;
  vt::ui::QtFrontEnd frontEnd;
  ConversionJob job(items, settings, frontEnd, frontEnd);

  // The user: answers Replace, confirms every message box, notes what the windows showed.
  QStringList questions;
  QStringList messages;
  bool progressSeen = false;
  bool progressUnderQuestion = false;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    if (OpenProgressWindow() != nullptr) progressSeen = true;
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    if (modal->objectName() == u"fmReplace"_s) {
      questions << modal->findChild<QLabel*>(u"laStr"_s)->text();
      progressUnderQuestion = OpenProgressWindow() != nullptr;
      modal->findChild<QPushButton*>(u"btReplace"_s)->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      messages << box->text();
      box->accept();
    }
  });
  user.start(10);

  QEventLoop loop;
  std::optional<RunOutcome> finished;
  QObject::connect(&job, &ConversionJob::Finished, [&](RunOutcome outcome) {
    finished = outcome;
    loop.quit();
  });
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  ASSERT_TRUE(job.Start());
  loop.exec();  // returns once the outcome's box, shown after Finished, has been confirmed

  ASSERT_EQ(finished, RunOutcome::Done);
  EXPECT_EQ(questions, QStringList{u"Do you want to replace file '%1'?"_s.arg(out + u"/b.wav"_s)});
  EXPECT_TRUE(progressSeen);
  EXPECT_TRUE(progressUnderQuestion);
  EXPECT_EQ(messages, QStringList{vt::core::Message(vt::core::MessageId::ConversionDone)});
  EXPECT_EQ(vt::conversion::testing::ReadAll(out + u"/Playlist.m3u"_s), "a.wav\r\nb.wav\r\n");
  EXPECT_NEAR(vt::conversion::testing::Decode(out + u"/b.wav"_s).Seconds(), 2.0, 0.01);
  // The message closed the progress window at once, without its moment of full bars.
  EXPECT_EQ(OpenProgressWindow(), nullptr);
}

}  // namespace
