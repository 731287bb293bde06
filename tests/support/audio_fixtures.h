#pragma once
// Builds small audio fixtures for tests in a temporary folder: WAV files by our own code,
// everything else with the system's ffmpeg, lame and oggenc.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <cstdint>

namespace vt::test {

// Runs a system tool; false (with its stderr in *error) when it cannot start or fails.
inline bool RunTool(const QString& program, const QStringList& arguments, QString* error = nullptr) {
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.start(program, arguments);
  const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                  process.exitCode() == 0;
  if (!ok && error) *error = program + QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError());
  return ok;
}

// A PCM WAV file of frames sample frames: a quiet 440 Hz tone, or silence.
inline bool WriteWav(const QString& path, std::int64_t frames, int rate, int channels, int bits = 16,
                     bool tone = true) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  const int bytesPerSample = bits / 8;
  const auto dataSize = static_cast<std::uint32_t>(frames * channels * bytesPerSample);
  QByteArray header(44, '\0');
  auto put32 = [&header](int at, std::uint32_t v) { qToLittleEndian(v, header.data() + at); };
  auto put16 = [&header](int at, std::uint16_t v) { qToLittleEndian(v, header.data() + at); };
  header.replace(0, 4, "RIFF");
  put32(4, 36 + dataSize);
  header.replace(8, 8, "WAVEfmt ");
  put32(16, 16);
  put16(20, 1);
  put16(22, static_cast<std::uint16_t>(channels));
  put32(24, static_cast<std::uint32_t>(rate));
  put32(28, static_cast<std::uint32_t>(rate * channels * bytesPerSample));
  put16(32, static_cast<std::uint16_t>(channels * bytesPerSample));
  put16(34, static_cast<std::uint16_t>(bits));
  header.replace(36, 4, "data");
  put32(40, dataSize);
  QByteArray data(dataSize, '\0');
  if (tone) {
    for (std::int64_t i = 0; i < frames; ++i) {
      const double v = 0.25 * std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / rate);
      for (int c = 0; c < channels; ++c) {
        const auto at = static_cast<qsizetype>((i * channels + c) * bytesPerSample);
        if (bits == 8) {
          data[at] = static_cast<char>(128 + std::lround(v * 127));
        } else {
          qToLittleEndian(static_cast<std::int16_t>(std::lround(v * 32767)), data.data() + at);
        }
      }
    }
  }
  return f.write(header) == header.size() && f.write(data) == data.size();
}

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace vt::test
