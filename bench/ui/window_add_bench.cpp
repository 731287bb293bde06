// Window add benchmark: generates N files of mixed formats (copies of a few originals under
// new names), adds them to the real main window and measures the time until all are listed
// and the longest stall of the window's event loop meanwhile; then probes the same files one
// after another on one thread for comparison.
//   window_add_bench [--files N] [--keep DIR]
// Runs on the offscreen platform unless a display is given (QT_QPA_PLATFORM decides).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <cstdio>
#include <thread>

#include "audio/probe_audio_file.h"
#include "core/file_list.h"
#include "core/preferences.h"
#include "tests/audio/audio_fixtures.h"
#include "ui/file_icon_cache.h"
#include "ui/main_window.h"
#include "ui/qt_front_end.h"

namespace {

using namespace Qt::StringLiterals;
namespace fx = vt::audio::testing;

QStringList MakeOriginals(const QString& dir) {
  const QString wav = dir + u"/orig.wav"_s;
  if (!fx::WriteTestWav(wav, 44100, 2, fx::Sine(440, 20, 44100, 2, 0.3))) return {};
  const QString base = dir + u"/orig"_s;
  const bool ok =
      fx::RunTool(u"lame"_s, {u"--quiet"_s, u"--tt"_s, u"Title"_s, u"--ta"_s, u"Artist"_s, wav, base + u".mp3"_s})
              .ExitCode == 0 &&
      fx::RunTool(u"oggenc"_s, {u"-Q"_s, u"-t"_s, u"Title"_s, u"-o"_s, base + u".ogg"_s, wav}).ExitCode == 0 &&
      fx::Ffmpeg({u"-i"_s, wav, u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"128k"_s, base + u".m4a"_s});
  if (!ok) return {};
  return {wav, base + u".mp3"_s, base + u".ogg"_s, base + u".m4a"_s};
}

QStringList MakeFiles(const QString& dir, int count) {
  const QStringList originals = MakeOriginals(dir);
  if (originals.isEmpty()) return {};
  QStringList files;
  for (int i = 0; i < count; ++i) {
    const QString& original = originals.at(i % originals.size());
    const QString copy = dir + u"/list/%1 Track.%2"_s.arg(i, 4, 10, QLatin1Char('0')).arg(QFileInfo(original).suffix());
    QDir().mkpath(dir + u"/list"_s);
    if (!QFile::copy(original, copy)) return {};
    files.append(copy);
  }
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int count = 2000;
  QString keep;
  const QStringList args = app.arguments();
  for (int i = 1; i + 1 < args.size(); ++i) {
    if (args[i] == u"--files") count = args[i + 1].toInt();
    if (args[i] == u"--keep") keep = args[i + 1];
  }
  QTemporaryDir temp;
  const QString dir = keep.isEmpty() ? temp.path() : keep;
  std::printf("generating %d files in %s ...\n", count, qPrintable(dir));
  const QStringList files = MakeFiles(dir, count);
  if (files.size() != count) {
    std::fprintf(stderr, "could not generate the files\n");
    return 1;
  }
  // Warm the page cache, so that both runs read from memory.
  for (const QString& f : files) (void)vt::audio::ProbeAudioFile(f);

  vt::ui::QtFrontEnd frontEnd;
  vt::core::FileList list(vt::audio::ProbeAudioFile, frontEnd);
  vt::core::Preferences prefs;
  prefs.IniPath = dir + u"/Velotool.ini"_s;
  vt::ui::TfmMain window(list, prefs, frontEnd, true);
  window.show();
  QApplication::processEvents();

  // The loop's stalls: the longest gap between two turns of a 1 ms timer.
  QElapsedTimer clock;
  qint64 lastTick = 0;
  qint64 longestStall = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    longestStall = std::max(longestStall, now - lastTick);
    lastTick = now;
  });
  // The same measurement while the window has nothing to do: what the machine itself costs.
  clock.start();
  lastTick = clock.nsecsElapsed();
  ticker.start();
  QTimer::singleShot(3000, &app, &QApplication::quit);
  app.exec();
  const qint64 idleStall = longestStall;
  longestStall = 0;

  qint64 listedAt = -1;
  clock.restart();
  lastTick = 0;
  QTimer::singleShot(0, [&] {
    lastTick = clock.nsecsElapsed();
    window.AddItemsToFileList(files);
  });
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (list.Count() == count && listedAt < 0) {
      listedAt = clock.nsecsElapsed();
      app.quit();
    }
  });
  poll.start(0);
  QTimer::singleShot(600000, &app, &QApplication::quit);
  app.exec();
  ticker.stop();
  if (listedAt < 0) {
    std::fprintf(stderr, "only %d of %d files were listed\n", list.Count(), count);
    return 1;
  }

  QElapsedTimer serial;
  serial.start();
  int decoded = 0;
  for (const QString& f : files) decoded += vt::audio::ProbeAudioFile(f).has_value() ? 1 : 0;
  const double serialMs = double(serial.nsecsElapsed()) / 1e6;
  const double windowMs = double(listedAt) / 1e6;

  vt::ui::FileIconCache icons;
  QElapsedTimer iconClock;
  iconClock.start();
  for (const QString& f : files) (void)icons.IconIndex(f);
  const double iconMs = double(iconClock.nsecsElapsed()) / 1e6;

  std::printf("cores:                          %u\n", std::thread::hardware_concurrency());
  std::printf("files:                          %d (%d decodable)\n", count, decoded);
  std::printf("window, all listed after:       %.0f ms\n", windowMs);
  std::printf("longest event-loop stall:       %.1f ms   (goal: under 100 ms)\n", double(longestStall) / 1e6);
  std::printf("longest stall, window idle:     %.1f ms   (the machine's own noise, 3 s)\n", double(idleStall) / 1e6);
  std::printf("one thread, one after another:  %.0f ms\n", serialMs);
  std::printf("icon lookups (GUI thread):      %.1f ms for all files\n", iconMs);
  std::printf("speed-up:                       %.2f x    (goal: at least 4 x on 8 or more cores)\n",
              serialMs / windowMs);
  return 0;
}
