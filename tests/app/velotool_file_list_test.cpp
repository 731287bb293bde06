// The real velotool, headless, putting named files and folders into its list: the two
// reports of a batch start, in order, on standard error.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/run_program.h"
#include "tests/audio/audio_fixtures.h"

namespace {

using namespace Qt::StringLiterals;
namespace fx = vt::audio::testing;

TEST(VelotoolFileListTest, BatchStartReportsUnrecognisedThenAlreadyListedFiles) {
  QTemporaryDir dir;
  const QString root = dir.path();
  ASSERT_TRUE(QDir(root).mkpath(u"dir/sub/deeper"_s));
  const QString wav = dir.filePath(u"dir/tone.wav"_s);
  ASSERT_TRUE(fx::WriteTestWav(wav, 8000, 1, fx::Sine(440, 0.3, 8000, 1)));
  for (const QString& mp3 : {u"a.mp3"_s, u"dir/sub/b.mp3"_s}) {
    ASSERT_EQ(fx::RunTool(u"lame"_s, {u"--quiet"_s, wav, dir.filePath(mp3)}).ExitCode, 0);
  }
  // Unsupported names inside the folder are skipped by the scan, never reported.
  for (const char* name : {"notes.txt", "dir/sub/readme.txt", "dir/sub/deeper/cover.jpg"}) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not audio\n");
  }

  const auto r = vt::test::RunProgram(
      u"velotool"_s,
      {u"-run"_s, u"-output_dir="_s + dir.filePath(u"out"_s), u"a.mp3"_s, u"dir/"_s, u"notes.txt"_s, u"a.mp3"_s}, root,
      {u"HOME="_s + root, u"XDG_CONFIG_HOME="_s + dir.filePath(u"config"_s), u"LC_ALL=C.UTF-8"_s,
       u"SDL_AUDIODRIVER=dummy"_s});
  EXPECT_FALSE(r.Crashed);
  EXPECT_EQ(r.ExitCode, 5);  // a named file was left out
  const QString warning = u"Warning: These files were not recognized as supported audio formats:\n"_s +
                          root + u"/notes.txt\n"_s;
  const QString information = u"Information: These files already exist, therefore were not included in the list:\n"_s +
                              root + u"/a.mp3\n"_s;
  const qsizetype w = r.StdErr.indexOf(warning);
  const qsizetype i = r.StdErr.indexOf(information);
  EXPECT_GE(w, 0) << r.StdErr.toStdString();
  EXPECT_GT(i, w) << r.StdErr.toStdString();
  // Each report once, after all paths were resolved; the scan's unsupported files in none.
  EXPECT_EQ(r.StdErr.count(u"were not recognized"_s), 1) << r.StdErr.toStdString();
  EXPECT_EQ(r.StdErr.count(u"already exist"_s), 1) << r.StdErr.toStdString();
  EXPECT_FALSE(r.StdErr.contains(u"readme.txt"_s)) << r.StdErr.toStdString();
  EXPECT_FALSE(r.StdErr.contains(u"cover.jpg"_s)) << r.StdErr.toStdString();
}

}  // namespace
