// Probe benchmark: generates 1000 files of mixed formats, probes them with ProbeAudioFile
// and with a loop of ffprobe runs in the same session, adds them to the file list with one
// probe thread and with one per core (and asynchronously, measuring the event loop's longest
// stall meanwhile), and measures the heap that a listed item costs beyond its texts.
//   probe_bench [--files N] [--ffprobe-files N] [--keep DIR]
#include <malloc.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "audio/probe_audio_file.h"
#include "core/file_list.h"
#include "core/front_end.h"
#include "tests/audio/audio_fixtures.h"

namespace {

using namespace Qt::StringLiterals;
namespace fx = vt::audio::testing;

class CountingFrontEnd : public vt::core::FrontEnd {
 public:
  void ShowMessage(vt::core::MessageKind, const QString&) override { ++Messages; }
  int Messages = 0;
};

std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

// One original per format and length; the list is made of copies of them under new names.
QStringList MakeOriginals(const QString& dir) {
  QStringList originals;
  const QStringList tags = {u"-metadata"_s, u"title=Title of the piece"_s, u"-metadata"_s, u"artist=Some Artist"_s,
                            u"-metadata"_s, u"album=An Album"_s,           u"-metadata"_s, u"date=2004"_s,
                            u"-metadata"_s, u"track=3/12"_s};
  for (const int seconds : {2, 30, 180}) {
    const QString wav = dir + u"/orig_%1.wav"_s.arg(seconds);
    if (!fx::WriteTestWav(wav, 44100, 2, fx::Sine(440, seconds, 44100, 2, 0.3))) return {};
    originals.append(wav);
    const QString base = dir + u"/orig_%1"_s.arg(seconds);
    const QStringList lameTags = {u"--tt"_s, u"Title"_s, u"--ta"_s, u"Artist"_s, u"--tl"_s, u"Album"_s,
                                  u"--ty"_s, u"2004"_s, u"--tn"_s, u"3/12"_s};
    bool ok = fx::RunTool(u"lame"_s, QStringList{u"--quiet"_s, u"--add-id3v2"_s} + lameTags + QStringList{wav, base + u"_v2.mp3"_s}).ExitCode == 0 &&
              fx::RunTool(u"lame"_s, QStringList{u"--quiet"_s, u"--id3v1-only"_s} + lameTags + QStringList{wav, base + u"_v1.mp3"_s}).ExitCode == 0 &&
              fx::RunTool(u"oggenc"_s, {u"-Q"_s, u"-t"_s, u"Title"_s, u"-a"_s, u"Artist"_s, u"-N"_s, u"3/12"_s, u"-o"_s, base + u".ogg"_s, wav}).ExitCode == 0 &&
              fx::Ffmpeg(QStringList{u"-i"_s, wav, u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"128k"_s} + tags + QStringList{base + u".m4a"_s}) &&
              fx::Ffmpeg(QStringList{u"-i"_s, wav, u"-c:a"_s, u"wmav2"_s, u"-b:a"_s, u"128k"_s} + tags + QStringList{base + u".wma"_s});
    if (!ok) return {};
    originals += {base + u"_v2.mp3"_s, base + u"_v1.mp3"_s, base + u".ogg"_s, base + u".m4a"_s, base + u".wma"_s};
  }
  return originals;
}

QStringList MakeFiles(const QString& dir, int count) {
  const QStringList originals = MakeOriginals(dir);
  if (originals.isEmpty()) return {};
  QDir().mkpath(dir + u"/list"_s);
  QStringList files;
  for (int i = 0; i < count; ++i) {
    const QString& from = originals[i % originals.size()];
    const QString to = dir + u"/list/file %1 %2"_s.arg(i, 4, 10, QLatin1Char('0')).arg(from.section(u'/', -1).section(u'_', 1));
    if (!QFile::copy(from, to)) return {};
    files.append(to);
  }
  return files;
}

double Rate(int files, qint64 ns) { return ns > 0 ? files * 1e9 / double(ns) : 0; }

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  int fileCount = 1000;
  int ffprobeCount = -1;
  QString keep;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == u"--files"_s) fileCount = args[i + 1].toInt();
    else if (args[i] == u"--ffprobe-files"_s) ffprobeCount = args[i + 1].toInt();
    else if (args[i] == u"--keep"_s) keep = args[i + 1];
  }
  if (ffprobeCount < 0 || ffprobeCount > fileCount) ffprobeCount = fileCount;

  QTemporaryDir temp;
  const QString dir = keep.isEmpty() ? temp.path() : keep;
  QDir().mkpath(dir);
  std::printf("generating %d files (WAV, MP3 with ID3v2+ID3v1, MP3 with ID3v1, Ogg, M4A, WMA; 2, 30 and 180 s)...\n", fileCount);
  std::fflush(stdout);
  const QStringList files = MakeFiles(dir, fileCount);
  if (files.isEmpty()) {
    std::fprintf(stderr, "probe_bench: could not generate the files (lame, oggenc and ffmpeg are needed)\n");
    return 1;
  }

  // One untimed pass so that both contenders find the files in the page cache.
  int failed = 0;
  for (const QString& f : files) failed += vt::audio::ProbeAudioFile(f) ? 0 : 1;

  QElapsedTimer timer;
  timer.start();
  for (const QString& f : files) (void)vt::audio::ProbeAudioFile(f);
  const qint64 probeNs = timer.nsecsElapsed();

  timer.restart();
  int ffprobeFailed = 0;
  for (int i = 0; i < ffprobeCount; ++i) {
    ffprobeFailed += fx::RunTool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_format"_s, u"-show_streams"_s, files[i]}).ExitCode == 0 ? 0 : 1;
  }
  const qint64 ffprobeNs = timer.nsecsElapsed();

  const double probeRate = Rate(fileCount, probeNs);
  const double ffprobeRate = Rate(ffprobeCount, ffprobeNs);
  std::printf("ProbeAudioFile: %d files in %.3f s = %.0f files/s (%d failed)\n", fileCount, probeNs / 1e9, probeRate, failed);
  std::printf("ffprobe loop:   %d files in %.3f s = %.1f files/s (%d failed)\n", ffprobeCount, ffprobeNs / 1e9, ffprobeRate, ffprobeFailed);
  std::printf("ratio: %.1f x (goal: at least 10 x)\n", ffprobeRate > 0 ? probeRate / ffprobeRate : 0.0);

  CountingFrontEnd frontEnd;
  // The list's own add, on one probe thread and on one per core; the GUI thread waits in both.
  qint64 oneThreadNs = 0;
  qint64 poolNs = 0;
  for (const int threads : {1, QThread::idealThreadCount()}) {
    vt::core::FileList list(vt::audio::ProbeAudioFile, frontEnd);
    list.SetProbeThreadCount(threads);
    timer.restart();
    (void)list.AddItemsToFileList(files);
    (threads == 1 ? oneThreadNs : poolNs) = timer.nsecsElapsed();
    std::printf("add with %2d probe thread(s): %d items in %.3f s = %.0f files/s\n", threads, list.Count(),
                timer.nsecsElapsed() / 1e9, Rate(list.Count(), timer.nsecsElapsed()));
  }
  std::printf("pool against one thread: %.1f x faster on %d cores\n", poolNs > 0 ? double(oneThreadNs) / poolNs : 0.0,
              QThread::idealThreadCount());
  {
    // The window's way: the add runs while the event loop turns; a 5 ms timer shows its stalls.
    vt::core::FileList list(vt::audio::ProbeAudioFile, frontEnd);
    QElapsedTimer tick;
    qint64 longestStallNs = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestStallNs = std::max(longestStallNs, tick.nsecsElapsed());
      tick.restart();
    });
    QObject::connect(&list, &vt::core::FileList::AddFinished, &app, &QCoreApplication::quit);
    timer.restart();
    tick.start();
    ticker.start();
    list.AddItemsToFileListAsync(files);
    app.exec();
    std::printf("asynchronous add: %d items in %.3f s, longest event-loop stall %.1f ms (5 ms ticks)\n", list.Count(),
                timer.nsecsElapsed() / 1e9, longestStallNs / 1e6);
  }

  std::size_t texts = 0;
  std::size_t afterAdd = 0;
  qint64 addNs = 0;
  {
    vt::core::FileList list(vt::audio::ProbeAudioFile, frontEnd);
    // Warm the probe threads first: each keeps a cache of freed blocks (glibc's tcache, some
    // 200 KB a thread) that counts as heap in use and belongs to no item.
    (void)list.AddItemsToFileList(files.mid(0, 4 * QThread::idealThreadCount()));
    list.Clear();
    const std::size_t before = HeapInUse();
    timer.restart();
    (void)list.AddItemsToFileList(files);
    addNs = timer.nsecsElapsed();
    afterAdd = HeapInUse();
    for (int row = 0; row < list.Count(); ++row) {
      const vt::core::AudioFileItem& item = list.Item(row);
      for (const QString* s : {&item.FilePath, &item.FileName, &item.FileDir, &item.Tags.Title,
                               &item.Tags.Artist, &item.Tags.Album, &item.Tags.Comment}) {
        texts += std::size_t(s->size()) * sizeof(QChar);
      }
    }
    std::printf("AddItemsToFileList: %d items in %.3f s = %.0f files/s\n", list.Count(), addNs / 1e9, Rate(list.Count(), addNs));
    const double perItem = double(afterAdd - before) / list.Count();
    const double textPerItem = double(texts) / list.Count();
    std::printf("heap per listed item: %.0f B, of which texts %.0f B, beyond the texts %.0f B (goal: under 2048 B)\n",
                perItem, textPerItem, perItem - textPerItem);
    list.Clear();
    std::printf("heap after Clear: %+lld B against the empty list\n", static_cast<long long>(HeapInUse()) - static_cast<long long>(before));
  }
  return 0;
}
