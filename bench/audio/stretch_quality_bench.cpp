// Quality and speed of the two time-stretch engines, beside the soundstretch and rubberband
// command-line tools where they are installed:
//   - isolated clicks kept of 120 at tempo x1.2 and x0.5 (a click is kept when the output's
//     peak within 15 ms of where it belongs reaches half the source click's peak: a smeared
//     click loses its peak);
//   - the pitch error of a sine sweep (200 Hz to 2 kHz) shifted by +7 semitones, in cents, as
//     the median and 95th percentile over 20 ms windows;
//   - seconds of work per minute of stereo 44.1 kHz audio at tempo x1.2 (CPU time of one
//     thread, and times faster than real time).
//   stretch_quality_bench [--engines-only] [--click-window-ms 15]
// runs pinned to one core; --engines-only leaves the tools out.
// Prints figures and asserts nothing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

// Writes three synthetic signals to temporary WAV files, puts each through every engine and tool,
// and prints one table row per candidate. Engines run inside this process through RunEngine, while
// tools run as child processes through RunTool and their files come back through ReadWav. Both
// routes end in an Output, which ClicksKept and SweepError judge. Those two recompute where clicks
// and pitches belong from the constants and SweepHz that built the signals, so generator and judge
// have to change together.
extern char** environ;

#include "audio/decoding_stream.h"
#include "audio/tempo_stream.h"
#include "audio/wav_file_writer.h"

using namespace vt::audio;
using vt::core::TimeStretchEngine;

namespace {

// Output carries no sample rate, so the judging functions take every result to be at this rate.
constexpr int kRate = 44100;
// PrintRow has the total 120 written into its format string, so it has to follow a change here.
constexpr int kClicks = 120;
constexpr double kClickSpacing = 0.5;  // seconds
constexpr double kClickPeak = 0.8;     // of full scale

bool WriteWav(const QString& path, int channels, const std::vector<float>& samples) {
  auto out = WavFileWriter::Open(path, kRate, channels);
  if (!out.Ok()) return false;
  std::vector<std::int16_t> pcm(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Clamping comes first because a sample beyond full scale would not fit 16 bits; 1.0 becomes
    // 32767 and -1.0 becomes -32767.
    pcm[i] = std::int16_t(std::lrint(std::clamp(samples[i], -1.0f, 1.0f) * 32767));
  }
  out.Value()->Write(pcm.data(), pcm.size());
  return out.Value()->Finish().Ok();
}

// Stereo: 120 short decaying clicks over a quiet chord, half a second apart.
std::vector<float> Clicks() {
  // One spacing more than the clicks need: 121 * 0.5 s is 60.5 s, and the last click starts at
  // 59.75 s, so it has room to ring out.
  const std::size_t frames = std::size_t((kClicks + 1) * kClickSpacing * kRate);
  std::vector<float> s(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    const double bed = 0.03 * std::sin(2 * std::numbers::pi * 220 * t) + 0.02 * std::sin(2 * std::numbers::pi * 277 * t);
    s[2 * i] = s[2 * i + 1] = float(bed);
  }
  for (int k = 0; k < kClicks; ++k) {
    // The half spacing puts the first click at 0.25 s (frame 11025), which leaves signal before it
    // for the search window. ClicksKept uses the same formula.
    const auto at = std::size_t((k + 0.5) * kClickSpacing * kRate);
    for (std::size_t i = 0; i < 90; ++i) {  // 2 ms
      // Flipping the sign on every sample puts the energy near the top of the spectrum, and the
      // level falls by a factor e every 12 samples, so at sample 90 it is below a thousandth of
      // the peak.
      const double v = kClickPeak * std::exp(-double(i) / 12.0) * (i % 2 == 0 ? 1 : -1);
      s[2 * (at + i)] += float(v);
      s[2 * (at + i) + 1] += float(v);
    }
  }
  return s;
}

// Mono logarithmic sweep 200 Hz -> 2 kHz over 20 s.
constexpr double kSweepSeconds = 20;
// The frequency grows tenfold over the sweep: 200 Hz at 0 s, about 632 Hz at 10 s, 2000 Hz at 20
// s. SweepError takes its expected pitch from here.
double SweepHz(double t) { return 200.0 * std::pow(10.0, t / kSweepSeconds); }
std::vector<float> Sweep() {
  const auto frames = std::size_t(kSweepSeconds * kRate);
  std::vector<float> s(frames);
  double phase = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    s[i] = float(0.5 * std::sin(phase));
    // The phase is summed from the momentary frequency. Computing sin(2 pi f(t) t) instead would
    // sound a different pitch than SweepHz states, because f itself changes with t.
    phase += 2 * std::numbers::pi * SweepHz(double(i) / kRate) / kRate;
  }
  return s;
}

// A minute of tones and some noise, stereo.
std::vector<float> Minute() {
  const std::size_t frames = 60 * kRate;
  std::vector<float> s(frames * 2);
  // The fixed seed gives the same noise in every run, so timings from separate runs compare.
  QRandomGenerator noise(1);
  for (std::size_t i = 0; i < frames; ++i) {
    const double t = double(i) / kRate;
    const double v = 0.3 * std::sin(2 * std::numbers::pi * 220 * t) + 0.2 * std::sin(2 * std::numbers::pi * 331 * t) +
                     0.05 * (noise.generateDouble() * 2 - 1);
    s[2 * i] = float(v);
    s[2 * i + 1] = float(0.8 * v);
  }
  return s;
}

double ThreadCpuSeconds() {
  rusage u{};
  // Counts the calling thread only, so CPU time spent on other threads would not show up.
  getrusage(RUSAGE_THREAD, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Output {
  std::vector<float> Samples;  // interleaved
  int Channels = 0;
  // Stays -1 for files read by ReadWav; a tool's time comes from RunTool.
  double CpuSeconds = -1;
};

// Everything a WAV file holds, as floats (the tempo stream passes unchanged samples untouched).
std::optional<Output> ReadWav(const QString& path) {
  auto opened = DecodingStream::Open(path);
  if (!opened.Ok()) return std::nullopt;
  auto stream = TempoStream::Create(std::move(opened).Value());
  if (!stream) return std::nullopt;
  Output out;
  out.Channels = stream->Channels();
  std::vector<std::int16_t> block(8192);
  for (std::size_t n; (n = stream->Read(block.data(), block.size())) > 0;) {
    // Read returns a count of samples, not frames. Dividing by 32767 undoes the scaling in
    // WriteWav.
    for (std::size_t i = 0; i < n; ++i) out.Samples.push_back(float(block[i]) / 32767.0f);
  }
  return out;
}

std::optional<Output> RunEngine(TimeStretchEngine engine, const QString& in, double tempoPercent, double semitones) {
  // The clock starts before the file is opened, so decoding, setting up the stream and collecting
  // the samples all count, but no output file is written.
  const double start = ThreadCpuSeconds();
  auto opened = DecodingStream::Open(in);
  if (!opened.Ok()) return std::nullopt;
  auto stream = TempoStream::Create(std::move(opened).Value());
  if (!stream) return std::nullopt;
  // Set before the first Read, so that the whole output has these parameters.
  Adjust(*stream, [&](StretchParameters& p) {
    p.Engine = engine;
    p.TempoPercent = tempoPercent;
    p.PitchSemitones = semitones;
  });
  Output out;
  out.Channels = stream->Channels();
  std::vector<std::int16_t> block(10000);  // as the conversion pulls
  for (std::size_t n; (n = stream->Read(block.data(), block.size())) > 0;) {
    for (std::size_t i = 0; i < n; ++i) out.Samples.push_back(float(block[i]) / 32767.0f);
  }
  out.CpuSeconds = ThreadCpuSeconds() - start;
  return out;
}

// Runs a tool to its end; the child's CPU time, or nullopt when it is missing or fails.
std::optional<double> RunTool(const QString& program, const QStringList& args) {
  if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
  std::vector<QByteArray> bytes = {QFile::encodeName(program)};
  for (const QString& a : args) bytes.push_back(QFile::encodeName(a));
  std::vector<char*> argv;
  // The pointers lead into the arrays held by bytes, so they are taken only once that list is
  // complete, and it has to outlive the spawn. The list of arguments must end in a null pointer.
  for (QByteArray& b : bytes) argv.push_back(b.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Whatever the tool prints is discarded, which keeps it out of the table.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would add up all tools run so
  // far. Death by a signal counts as failure, like a nonzero exit code.
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double g_clickWindowSeconds = 0.015;
double ClickWindowSeconds() { return g_clickWindowSeconds; }

int ClicksKept(const Output& out, double speed) {
  if (out.Channels <= 0) return -1;
  const std::size_t frames = out.Samples.size() / std::size_t(out.Channels);
  const auto window = std::size_t(ClickWindowSeconds() * kRate);
  int kept = 0;
  for (int k = 0; k < kClicks; ++k) {
    // A faster tempo moves each click earlier: the first, at frame 11025, belongs at 9187 for x1.2
    // and at 22050 for x0.5.
    const auto at = std::size_t((k + 0.5) * kClickSpacing * kRate / speed);
    float peak = 0;
    // The indices are unsigned, so a window reaching before frame 0 is cut there instead of
    // wrapping. Past the end of a short output the peak stays 0 and the click counts as lost. The
    // first channel is enough, as both carry the same signal.
    for (std::size_t i = at > window ? at - window : 0; i < std::min(frames, at + window); ++i) {
      peak = std::max(peak, std::abs(out.Samples[i * std::size_t(out.Channels)]));
    }
    // The threshold is 0.4, while the chord under the clicks reaches at most 0.05 in the source
    // and so cannot pass for a click.
    if (peak >= 0.5 * kClickPeak) ++kept;
  }
  return kept;
}

// Median and 95th percentile of |error| in cents against the sweep shifted by +7 semitones.
std::pair<double, double> SweepError(const Output& out) {
  const double shift = std::pow(2.0, 7.0 / 12);
  const auto window = std::size_t(0.020 * kRate);
  std::vector<double> cents;
  const std::size_t frames = out.Samples.size() / std::size_t(out.Channels);
  // Away from the ends, where tools fade or pad.
  for (std::size_t at = kRate / 2; at + window < std::min(frames, std::size_t((kSweepSeconds - 0.5) * kRate));
       at += window) {
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = at + 1; i < at + window; ++i) {
      const float a = out.Samples[(i - 1) * std::size_t(out.Channels)];
      const float b = out.Samples[i * std::size_t(out.Channels)];
      if (a < 0 && b >= 0) {
        // Interpolates the crossing between two samples: with a = -0.2 and b = 0.3 it lies 0.4 of
        // a sample after the first. The divisor is positive because a < 0 <= b.
        const double t = double(i - 1) + double(-a) / double(b - a);
        if (first < 0) first = t;
        last = t;
        ++crossings;
      }
    }
    // Windows with too little tone to measure are left out and do not count as errors.
    if (crossings < 3) continue;
    // N crossings enclose N - 1 periods: 7 crossings spread over 600 frames make 6 * 44100 / 600 =
    // 441 Hz.
    const double hz = double(crossings - 1) * kRate / (last - first);
    // Compared at the middle of the window, since the sweep rises by about 4 cents within 20 ms
    // and its start would be about 2 cents off. Output time equals source time because the tempo
    // is unchanged here.
    const double expected = SweepHz((double(at) + window / 2.0) / kRate) * shift;
    cents.push_back(std::abs(1200.0 * std::log2(hz / expected)));
  }
  if (cents.empty()) return {-1, -1};
  std::sort(cents.begin(), cents.end());
  // With 949 values these are the sorted entries 474 and 901.
  return {cents[cents.size() / 2], cents[std::min(cents.size() - 1, cents.size() * 95 / 100)]};
}

struct Peer {
  const char* Name;
  // Runs on in -> out with tempo x (1 + percent/100) and semitones; CPU seconds.
  std::function<std::optional<double>(const QString&, const QString&, double, double)> Run;
};

void PrintRow(const char* name, int clicks12, int clicks05, std::pair<double, double> sweep, double cpuPerMinute) {
  std::printf("%-28s %5d/120 %5d/120 %8.1f %8.1f", name, clicks12, clicks05, sweep.first, sweep.second);
  if (cpuPerMinute > 0) {
    // The speed refers to the minute of source audio, not to the shorter output: 0.5 s of CPU time
    // gives 120x.
    std::printf(" %8.2f s %6.1fx\n", cpuPerMinute, 60.0 / cpuPerMinute);
  } else {
    std::printf("        -      -\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const bool enginesOnly = args.contains(QStringLiteral("--engines-only"));
  // indexOf gives -1 when the option is absent, and the second test makes sure that a value
  // follows it.
  if (const auto i = args.indexOf(QStringLiteral("--click-window-ms")); i > 0 && i + 1 < args.size()) {
    g_clickWindowSeconds = args[i + 1].toDouble() / 1000;
  }
  // Everything on one core, the tools included, so that the figures compare.
  cpu_set_t one;
  CPU_ZERO(&one);
  // Done before any tool is started, because child processes inherit the affinity.
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);

  QTemporaryDir dir;
  const QString clicks = dir.filePath(QStringLiteral("clicks.wav"));
  const QString sweep = dir.filePath(QStringLiteral("sweep.wav"));
  const QString minute = dir.filePath(QStringLiteral("minute.wav"));
  if (!WriteWav(clicks, 2, Clicks()) || !WriteWav(sweep, 1, Sweep()) || !WriteWav(minute, 2, Minute())) {
    std::fprintf(stderr, "cannot write the signals\n");
    return 1;
  }

  std::printf("%-28s %9s %9s %8s %8s %10s %6s\n", "engine / tool", "clk x1.2", "clk x0.5", "sweep50", "sweep95",
              "cpu/min", "speed");
  std::printf("%-28s %9s %9s %8s %8s %10s %6s\n", "", "kept", "kept", "cents", "cents", "(1 core)", "");
  for (const auto& [engine, name] : {std::pair{TimeStretchEngine::Standard, "standard engine"},
                                     std::pair{TimeStretchEngine::HighQuality, "high-quality engine"}}) {
    // The tempo goes in as a percentage and to ClicksKept as a factor, so 20 pairs with 1.2 and
    // -50 with 0.5.
    const auto fast = RunEngine(engine, clicks, 20, 0);
    const auto slow = RunEngine(engine, clicks, -50, 0);
    const auto shifted = RunEngine(engine, sweep, 0, 7);
    const auto timed = RunEngine(engine, minute, 20, 0);
    if (!fast || !slow || !shifted || !timed) {
      std::printf("%-28s failed\n", name);
      continue;
    }
    PrintRow(name, ClicksKept(*fast, 1.2), ClicksKept(*slow, 0.5), SweepError(*shifted), timed->CpuSeconds);
  }

  if (enginesOnly) return 0;
  const std::vector<Peer> peers = {
      {"soundstretch",
       [](const QString& in, const QString& out, double tempo, double semitones) {
         return RunTool(QStringLiteral("soundstretch"), {in, out, QStringLiteral("-tempo=%1").arg(tempo),
                                                         QStringLiteral("-pitch=%1").arg(semitones)});
       }},
      {"rubberband -3 (offline)",
       [](const QString& in, const QString& out, double tempo, double semitones) {
         // This tool takes the tempo as a factor: 20 percent becomes 1.2 and -50 percent becomes
         // 0.5.
         return RunTool(QStringLiteral("rubberband"), {QStringLiteral("-3"), QStringLiteral("-q"),
                                                       QStringLiteral("-T%1").arg(1 + tempo / 100),
                                                       QStringLiteral("-p%1").arg(semitones), in, out});
       }},
      {"rubberband -3 -R (realtime)",
       [](const QString& in, const QString& out, double tempo, double semitones) {
         return RunTool(QStringLiteral("rubberband"), {QStringLiteral("-3"), QStringLiteral("-R"), QStringLiteral("-q"),
                                                       QStringLiteral("-T%1").arg(1 + tempo / 100),
                                                       QStringLiteral("-p%1").arg(semitones), in, out});
       }},
  };
  for (const Peer& peer : peers) {
    const QString out = dir.filePath(QStringLiteral("peer.wav"));
    std::optional<Output> fast, slow, shifted;
    std::optional<double> cpu;
    // All runs of a tool write the same file, so each result is read before the next run replaces
    // it. Reading only after a successful run keeps an earlier result from being taken for this
    // one.
    if (peer.Run(clicks, out, 20, 0)) fast = ReadWav(out);
    if (peer.Run(clicks, out, -50, 0)) slow = ReadWav(out);
    if (peer.Run(sweep, out, 0, 7)) shifted = ReadWav(out);
    cpu = peer.Run(minute, out, 20, 0);
    // A single failed run drops the whole row, since the figures are printed together.
    if (!fast || !slow || !shifted || !cpu) {
      std::printf("%-28s not installed or failed\n", peer.Name);
      continue;
    }
    PrintRow(peer.Name, ClicksKept(*fast, 1.2), ClicksKept(*slow, 0.5), SweepError(*shifted), *cpu);
  }
  std::printf("(tools' CPU time includes reading and writing their WAV files and starting up)\n");
  return 0;
}
