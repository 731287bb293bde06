#pragma once
// Helpers of the audio tests: generated signals, fixture files made with outside tools in a
// temporary folder, and measurements of what comes out.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "audio/pcm_source.h"
#include "tests/support/process_run.h"

namespace vt::audio::testing {

// Interleaved sine, the same tone on every channel; amplitude 0..1 of full scale.
inline std::vector<std::int16_t> Sine(double hz, double seconds, int rate, int channels,
                                      double amplitude = 0.5) {
  const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
  std::vector<std::int16_t> out(frames * std::size_t(channels));
  for (std::size_t i = 0; i < frames; ++i) {
    const double v = amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * hz * double(i) / rate);
    for (int c = 0; c < channels; ++c) out[i * std::size_t(channels) + std::size_t(c)] = std::int16_t(std::lrint(v));
  }
  return out;
}

// A plain 16-bit WAV written by hand, independent of the layer's own writer.
inline bool WriteTestWav(const QString& path, int rate, int channels, const std::vector<std::int16_t>& samples) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
  auto le32 = [&](std::uint32_t v) { char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; f.write(b, 4); };
  auto le16 = [&](std::uint16_t v) { char b[2] = {char(v), char(v >> 8)}; f.write(b, 2); };
  f.write("RIFF", 4); le32(36 + dataBytes); f.write("WAVEfmt ", 8); le32(16); le16(1);
  le16(std::uint16_t(channels)); le32(std::uint32_t(rate)); le32(std::uint32_t(rate * channels * 2));
  le16(std::uint16_t(channels * 2)); le16(16); f.write("data", 4); le32(dataBytes);
  f.write(reinterpret_cast<const char*>(samples.data()), qint64(dataBytes));
  return true;
}

struct ToolResult {
  int ExitCode = -1;
  QString Output;
};

inline ToolResult RunTool(const QString& program, const QStringList& args, const QString& workDir = {}) {
  const test::ProcessRun run = test::RunProcess(program, args, QProcessEnvironment::systemEnvironment(), workDir,
                                                120000, /*mergeChannels=*/true);
  if (!run.Finished) return {-1, QStringLiteral("timeout")};
  return {run.NormalExit ? run.ExitCode : -1, QString::fromUtf8(run.Out)};
}

// ffmpeg -i in [args] out; true on success.
inline bool Ffmpeg(const QStringList& args) {
  QStringList all = {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                     QStringLiteral("-nostdin"), QStringLiteral("-y")};
  all += args;
  return RunTool(QStringLiteral("ffmpeg"), all).ExitCode == 0;
}

// Duration in seconds as ffprobe reports it from the file's header or by decoding; -1 on failure.
inline double ProbeDuration(const QString& path) {
  const ToolResult r = RunTool(QStringLiteral("ffprobe"),
                               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                QStringLiteral("format=duration"), QStringLiteral("-of"),
                                QStringLiteral("default=nw=1:nk=1"), path});
  bool ok = false;
  const double d = r.Output.trimmed().toDouble(&ok);
  return r.ExitCode == 0 && ok ? d : -1;
}

// Everything a source delivers, pulled in blocks of the given size, with a guard value after
// each block to catch writes past the asked count.
inline std::vector<std::int16_t> PullAll(PcmSource& source, std::size_t block = 10000, bool* overrun = nullptr) {
  std::vector<std::int16_t> all;
  std::vector<std::int16_t> buf(block + 16, 0x5A5A);
  for (int guard = 0; guard < 1000000; ++guard) {
    const std::size_t n = source.Read(buf.data(), block);
    if (overrun != nullptr && buf[block] != 0x5A5A) *overrun = true;
    if (n == 0) break;
    all.insert(all.end(), buf.begin(), buf.begin() + std::ptrdiff_t(n));
  }
  return all;
}

// One channel of interleaved samples.
inline std::vector<float> Channel(const std::vector<std::int16_t>& samples, int channels, int which) {
  std::vector<float> out;
  out.reserve(samples.size() / std::size_t(channels));
  for (std::size_t i = std::size_t(which); i < samples.size(); i += std::size_t(channels)) out.push_back(samples[i]);
  return out;
}

inline std::vector<std::int16_t> Channel16(const std::vector<std::int16_t>& samples, int which, int channels = 2) {
  std::vector<std::int16_t> out;
  for (std::size_t i = std::size_t(which); i < samples.size(); i += std::size_t(channels)) out.push_back(samples[i]);
  return out;
}

// Frequency from the rising zero crossings of a whole short window; 0 with fewer than 3.
inline double DominantFrequencyOfWindow(const std::vector<float>& x, int rate) {
  double first = -1;
  double last = -1;
  int crossings = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0 && x[i] >= 0) {
      const double t = double(i - 1) + double(-x[i - 1]) / double(x[i] - x[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings < 3 ? 0 : double(crossings - 1) * rate / (last - first);
}

// Frequency of a clean tone over the middle part of the signal, away from fades at the ends.
inline double DominantFrequency(const std::vector<float>& x, int rate) {
  const std::size_t from = x.size() / 5;
  const std::size_t to = x.size() - x.size() / 5;
  return DominantFrequencyOfWindow(std::vector<float>(x.begin() + std::ptrdiff_t(from), x.begin() + std::ptrdiff_t(to)), rate);
}

inline int PeakOf(const std::vector<std::int16_t>& samples) {
  int peak = 0;
  for (std::int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  return std::min(peak, 32767);
}

}  // namespace vt::audio::testing
