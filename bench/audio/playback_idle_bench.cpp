// Measures what an idle playback costs: a playback is created over a 10 s tone on a recording
// output that plays in real time, and left paused (never started), then paused after playing,
// then played to its end. For 5 s each it counts the context switches of its worker thread
// (from /proc) and the CPU time of the whole process.
//   playback_idle_bench [seconds]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

#include "audio/playback.h"
#include "tests/support/recording_audio_output.h"
#include "audio/wav_file_writer.h"

using namespace vt::audio;

namespace {

constexpr int kRate = 44100;

// Threads of this process, by id.
std::set<QString> Threads() {
  const QStringList names = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  return {names.begin(), names.end()};
}

// Voluntary plus involuntary context switches of one thread so far.
long long Switches(const QString& tid) {
  QFile f(QStringLiteral("/proc/self/task/%1/status").arg(tid));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  long long total = 0;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.contains("ctxt_switches:")) total += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
  }
  return total;
}

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Measure(const char* label, const std::set<QString>& threads, double seconds) {
  long long before = 0;
  for (const QString& t : threads) before += Switches(t);
  const double cpuBefore = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  long long after = 0;
  for (const QString& t : threads) after += Switches(t);
  std::printf("%-28s %8lld context switches of the playback's threads, %6.3f s CPU in %.0f s\n", label,
              after - before, ProcessCpuSeconds() - cpuBefore, seconds);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 5.0;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("tone.wav"));
  {
    auto opened = WavFileWriter::Open(path, kRate, 2);
    if (!opened.Ok()) return 1;
    std::vector<std::int16_t> pcm(std::size_t(kRate) * 2 * 10);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
      const auto v = std::int16_t(std::lrint(10000 * std::sin(2 * std::numbers::pi * 440 * double(i) / kRate)));
      pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    (void)opened.Value()->Write(pcm.data(), pcm.size());
    if (!opened.Value()->Finish().Ok()) return 1;
  }
  auto opened = DecodingStream::Open(path);
  if (!opened.Ok()) return 1;
  auto stream = TempoStream::Create(std::move(opened).Value());
  if (!stream) return 1;
  const std::set<QString> without = Threads();
  auto created = Playback::Create(std::move(stream), std::make_unique<RecordingAudioOutput>(
                                                         RecordingAudioOutput::Options{.PeriodFrames = 1024, .Pace = 1.0}));
  if (!created.Ok()) return 1;
  Playback& player = *created.Value();
  std::set<QString> mine;
  for (const QString& t : Threads()) {
    if (!without.count(t)) mine.insert(t);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the ring fills
  Measure("created, not started", mine, seconds);
  player.Play();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  player.Pause();
  Measure("paused", mine, seconds);
  player.Play();
  Measure("playing", mine, seconds);
  return 0;
}
