#include "audio/wav_file_writer.h"

#include <QFile>

#include <bit>
#include <limits>

#include "audio/wav_header.h"

namespace vt::audio {

static_assert(std::endian::native == std::endian::little, "PCM is written as it lies in memory");

namespace {
// The header's sizes are 32-bit: the RIFF size counts 36 header bytes plus the data.
constexpr std::uint64_t kMaxDataBytes = std::numeric_limits<std::uint32_t>::max() - 36;
}

struct WavFileWriter::Impl {
  QFile File;
  int Rate = 0;
  int ChannelCount = 0;
  std::uint64_t DataBytes = 0;
  EncodeResult Failure;
  bool Finished = false;

  bool Fail(EncodeStatus status, const QString& why) {
    if (Failure.Ok()) Failure = {status, why};
    return false;
  }
  bool WriteHeader() {
    const auto header = detail::WavHeader(Rate, ChannelCount, std::uint32_t(DataBytes));
    return File.seek(0) && File.write(reinterpret_cast<const char*>(header.data()), qint64(header.size())) ==
                               qint64(header.size());
  }
};

WavFileWriter::WavFileWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

WavFileWriter::~WavFileWriter() {
  if (!m_impl->Finished) (void)Finish();
}

WavOpenResult WavFileWriter::Open(const QString& path, int sampleRate, int channels) {
  if (sampleRate <= 0 || channels < 1 || channels > 16) {
    return {nullptr, {EncodeStatus::WriteFailed, QStringLiteral("No audio format.")}};
  }
  auto impl = std::make_unique<Impl>();
  impl->File.setFileName(path);
  impl->Rate = sampleRate;
  impl->ChannelCount = channels;
  if (!impl->File.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return {nullptr, {EncodeStatus::WriteFailed, QStringLiteral("Cannot create %1: %2").arg(path, impl->File.errorString())}};
  }
  if (!impl->WriteHeader()) {
    return {nullptr, {EncodeStatus::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(path, impl->File.errorString())}};
  }
  return {std::unique_ptr<WavFileWriter>(new WavFileWriter(std::move(impl))), {}};
}

bool WavFileWriter::Write(const std::int16_t* samples, std::size_t count) {
  Impl& d = *m_impl;
  if (!d.Failure.Ok() || d.Finished) return false;
  const std::uint64_t bytes = std::uint64_t(count) * 2;
  if (d.DataBytes + bytes > kMaxDataBytes) {
    return d.Fail(EncodeStatus::WriteFailed, QStringLiteral("The WAV file would grow past 4 GiB."));
  }
  if (d.File.write(reinterpret_cast<const char*>(samples), qint64(bytes)) != qint64(bytes)) {
    return d.Fail(EncodeStatus::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(d.File.fileName(), d.File.errorString()));
  }
  d.DataBytes += bytes;
  return true;
}

EncodeResult WavFileWriter::Finish() {
  Impl& d = *m_impl;
  if (d.Finished) return {EncodeStatus::WriteFailed, QStringLiteral("Finished twice.")};
  d.Finished = true;
  // The sizes describe what was written, also after a failure, so the file stays readable.
  if (!d.WriteHeader() || !d.File.flush()) {
    d.Fail(EncodeStatus::WriteFailed, QStringLiteral("Cannot write %1: %2").arg(d.File.fileName(), d.File.errorString()));
  }
  d.File.close();
  return d.Failure;
}

}  // namespace vt::audio
