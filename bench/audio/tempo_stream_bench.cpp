// Pulls a 10-minute stereo 44.1 kHz file through the tempo stream (tempo +20 %) into a WAV
// file and times it against soundstretch doing the same work. Also prints the peak memory of
// the pull for a 1-minute and a 10-minute file, each in a process of its own.
//   tempo_stream_bench [--minutes N]        the whole comparison
//   tempo_stream_bench --pull IN OUT        one pull; writes the seconds of the work to OUT.seconds

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

#include "audio/tempo_stream.h"
#include "audio/wav_file_writer.h"

using namespace vt::audio;

namespace {

// A few tones and some noise, so that the stretcher has real work.
bool WriteSignal(const QString& path, double seconds) {
  auto out = WavFileWriter::Open(path, 44100, 2);
  if (!out.Ok()) return false;
  const auto frames = std::size_t(seconds * 44100);
  std::vector<std::int16_t> block(2 * 4410);
  QRandomGenerator noise(1);
  for (std::size_t at = 0; at < frames; at += 4410) {
    const std::size_t n = std::min<std::size_t>(4410, frames - at);
    for (std::size_t i = 0; i < n; ++i) {
      const double t = double(at + i) / 44100;
      const double v = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 331 * t) +
                       0.1 * std::sin(2 * std::numbers::pi * (500 + 200 * std::sin(t)) * t) +
                       0.05 * (noise.generateDouble() * 2 - 1);
      block[2 * i] = std::int16_t(v * 32767);
      block[2 * i + 1] = std::int16_t(v * 0.8 * 32767);
    }
    out.Value()->Write(block.data(), n * 2);
  }
  return out.Value()->Finish().Ok();
}

int Pull(const QString& in, const QString& outPath) {
  QElapsedTimer timer;
  timer.start();
  auto opened = DecodingStream::Open(in);
  if (!opened.Ok()) return 1;
  auto stream = TempoStream::Create(std::move(opened).Value());
  Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = 20; });
  auto out = WavFileWriter::Open(outPath, stream->SampleRate(), stream->Channels());
  if (!out.Ok()) return 1;
  std::vector<std::int16_t> block(10000);  // 20000 bytes, as the conversion pulls
  while (stream->Active()) {
    const std::size_t n = stream->Read(block.data(), block.size());
    if (n == 0) break;
    out.Value()->Write(block.data(), n);
  }
  if (!out.Value()->Finish().Ok()) return 1;
  // The time of the work alone, without loading the program, for the parent to read.
  QFile seconds(outPath + QStringLiteral(".seconds"));
  if (!seconds.open(QIODevice::WriteOnly)) return 1;
  seconds.write(QByteArray::number(double(timer.nsecsElapsed()) / 1e9, 'f', 4));
  return 0;
}

struct RunFigures {
  double Wall = -1;  // seconds
  double Cpu = -1;   // user + system seconds of the child
  long MaxRssKib = -1;
};

// Runs a program to its end and reads its times from the kernel, so that the figures hold
// up while other work runs on the machine.
RunFigures RunTimed(const QString& program, const QStringList& args) {
  std::vector<QByteArray> bytes = {QFile::encodeName(program)};
  for (const QString& a : args) bytes.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  QElapsedTimer timer;
  timer.start();
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return {};
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  RunFigures f;
  f.Wall = double(timer.nsecsElapsed()) / 1e9;
  f.Cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  f.MaxRssKib = usage.ru_maxrss;
  return f;
}

RunFigures PullInChild(const QString& in, const QString& out, double* workSeconds = nullptr) {
  const RunFigures f = RunTimed(QCoreApplication::applicationFilePath(), {QStringLiteral("--pull"), in, out});
  QFile seconds(out + QStringLiteral(".seconds"));
  if (workSeconds != nullptr && seconds.open(QIODevice::ReadOnly)) *workSeconds = seconds.readAll().toDouble();
  return f;
}

RunFigures RunSoundstretch(const QString& in, const QString& out) {
  return RunTimed(QStringLiteral("soundstretch"), {in, out, QStringLiteral("-tempo=20")});
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 4 && args[1] == u"--pull") return Pull(args[2], args[3]);
  double minutes = 10;
  if (args.size() == 3 && args[1] == u"--minutes") minutes = args[2].toDouble();

  // Both programs on the same core, so that neither gets a faster one.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);

  QTemporaryDir dir;
  const QString longIn = dir.filePath(QStringLiteral("long.wav"));
  const QString shortIn = dir.filePath(QStringLiteral("short.wav"));
  if (!WriteSignal(longIn, minutes * 60) || !WriteSignal(shortIn, 60)) {
    std::fprintf(stderr, "cannot write the test signal\n");
    return 1;
  }
  const double audioSeconds = minutes * 60;
  std::printf("input: %.0f s stereo 44100 Hz, tempo +20 %%, output to a WAV file\n", audioSeconds);

  // Best of five for each, alternating, against noise from other work on the machine.
  RunFigures ours{1e9, 1e9, 0};
  RunFigures theirs{1e9, 1e9, 0};
  double work = 1e9;
  for (int run = 0; run < 5; ++run) {
    double workSeconds = 1e9;
    const RunFigures f = PullInChild(longIn, dir.filePath(QStringLiteral("ours.wav")), &workSeconds);
    work = std::min(work, workSeconds);
    if (f.Wall < 0) {
      std::fprintf(stderr, "the tempo stream failed\n");
      return 1;
    }
    ours = {std::min(ours.Wall, f.Wall), std::min(ours.Cpu, f.Cpu), f.MaxRssKib};
    const RunFigures s = RunSoundstretch(longIn, dir.filePath(QStringLiteral("theirs.wav")));
    if (s.Wall > 0) theirs = {std::min(theirs.Wall, s.Wall), std::min(theirs.Cpu, s.Cpu), s.MaxRssKib};
  }
  std::printf("tempo stream: %.2f s wall, %.2f s CPU, realtime factor %.0f\n", ours.Wall, ours.Cpu, audioSeconds / ours.Wall);
  if (theirs.Wall < 1e9) {
    std::printf("soundstretch: %.2f s wall, %.2f s CPU, realtime factor %.0f\n", theirs.Wall, theirs.Cpu,
                audioSeconds / theirs.Wall);
    std::printf("ratio soundstretch / tempo stream: %.2f by wall time, %.2f by CPU time (1.0 or more = no slower)\n",
                theirs.Wall / ours.Wall, theirs.Cpu / ours.Cpu);
    std::printf("tempo stream without its program start (%.0f ms): %.2f s, ratio %.2f\n",
                (ours.Wall - work) * 1000, work, theirs.Wall / work);
  } else {
    std::printf("soundstretch: not available\n");
  }
  const QFileInfo oursOut(dir.filePath(QStringLiteral("ours.wav")));
  const QFileInfo theirsOut(dir.filePath(QStringLiteral("theirs.wav")));
  std::printf("output sizes: ours %lld bytes, soundstretch %lld bytes\n", oursOut.size(), theirsOut.size());
  const RunFigures shortRun = PullInChild(shortIn, dir.filePath(QStringLiteral("short_out.wav")));
  std::printf("peak memory of the pull: 1 min file %ld KiB, %.0f min file %ld KiB (soundstretch %ld KiB)\n",
              shortRun.MaxRssKib, minutes, ours.MaxRssKib, theirs.MaxRssKib);
  return 0;
}
