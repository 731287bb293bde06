// How long the waveform overview of a one-hour file takes (goal: under 1.5 s on this machine).
// Usage: waveform_bench [FILE] [THREADS]; without FILE a one-hour 44.1 kHz stereo WAV is written
// to a temporary folder first. Prints the time of three reads (the first may include disk reads).

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <vector>

#include "audio/waveform_reader.h"

namespace {

bool WriteHourWav(const QString& path) {
  constexpr int kRate = 44100;
  constexpr int kSeconds = 3600;
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const std::uint32_t dataBytes = std::uint32_t(kRate) * kSeconds * 4;
  auto le32 = [&](std::uint32_t v) { char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; f.write(b, 4); };
  auto le16 = [&](std::uint16_t v) { char b[2] = {char(v), char(v >> 8)}; f.write(b, 2); };
  f.write("RIFF", 4); le32(36 + dataBytes); f.write("WAVEfmt ", 8); le32(16); le16(1); le16(2);
  le32(kRate); le32(kRate * 4); le16(4); le16(16); f.write("data", 4); le32(dataBytes);
  std::vector<std::int16_t> second(std::size_t(kRate) * 2);
  for (int s = 0; s < kSeconds; ++s) {
    const double loud = 0.5 + 0.45 * std::sin(s * 0.05);
    for (int i = 0; i < kRate; ++i) {
      const double v = loud * 30000 * std::sin(2 * 3.14159265 * 330 * i / kRate);
      second[std::size_t(2 * i)] = second[std::size_t(2 * i + 1)] = std::int16_t(v);
    }
    f.write(reinterpret_cast<const char*>(second.data()), qint64(second.size() * 2));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("hour.wav"));
  const int threads = argc > 2 ? std::atoi(argv[2]) : 0;
  if (argc <= 1) {
    std::printf("writing a one-hour WAV to %s ...\n", qPrintable(path));
    if (!WriteHourWav(path)) return 1;
  }
  for (int run = 0; run < 3; ++run) {
    QElapsedTimer timer;
    timer.start();
    const auto result = vt::audio::ReadWaveform(path, 4096, threads);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!result.Ok()) {
      std::printf("failed: %s\n", qPrintable(result.Reason()));
      return 1;
    }
    std::printf("run %d: %.3f s for %.1f s of audio (%zu columns, threads %d)\n", run + 1, seconds,
                result->LengthSeconds, result->Columns.size(), threads);
  }
  return 0;
}
