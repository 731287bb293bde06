#include "audio/wav_file_writer.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <unistd.h>

#include "audio/wav_header.h"
#include "core/file_name_bytes.h"
#include "core/file_system.h"

namespace vt::audio {

static_assert(std::endian::native == std::endian::little, "PCM is written as it lies in memory");

namespace {
// The header's sizes are 32-bit: the RIFF size counts the header after its first 8 bytes plus
// the data; the larger header sets the limit for both.
constexpr std::uint64_t kMaxDataBytes =
    std::numeric_limits<std::uint32_t>::max() - (detail::kExtensibleWavHeaderBytes - 8);
// The samples reach the file in pieces of this size: a block of audio is a few kB, and a
// system call for each cost more than writing it.
constexpr std::size_t kBufferBytes = 64 * 1024;

// Writes all of it at offset (or at the current position when offset is negative); errno of a
// failure, 0 when all was written. Straight to the system, so that the failure is the system's
// own reason (a full disk, a file too big) and not a library buffer's later guess.
int WriteAll(int fd, const void* data, std::size_t size, off_t offset = -1, std::size_t* written = nullptr) {
  const auto* p = static_cast<const char*>(data);
  if (written != nullptr) *written = 0;
  while (size > 0) {
    const ssize_t n = offset < 0 ? ::write(fd, p, size) : ::pwrite(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    p += n;
    size -= std::size_t(n);
    if (written != nullptr) *written += std::size_t(n);
    if (offset >= 0) offset += n;
  }
  return 0;
}
}  // namespace

struct WavFileWriter::Impl {
  QString Path;
  int Fd = -1;
  int Rate = 0;
  int ChannelCount = 0;
  std::uint32_t ChannelMask = 0;
  std::uint64_t DataBytes = 0;
  EncodeResult Failure;
  bool Finished = false;
  std::unique_ptr<char[]> Buffer;  // kBufferBytes, from the first write on
  std::size_t Buffered = 0;
  std::uint64_t Reached = 0;  // data bytes that reached the file

  bool Fail(EncodeStatus status, const QString& why) {
    if (Failure.Ok()) Failure = EncodeFailure{status, why};
    return false;
  }
  QString CannotWrite(int error) const {
    return QStringLiteral("Cannot write %1: %2").arg(core::DisplayFileName(Path), core::SystemErrorText(error));
  }
  // Hands the buffered samples to the file. A failure drops them: the file keeps what reached it.
  bool Flush() {
    if (Buffered == 0) return true;
    std::size_t written = 0;
    const int error = WriteAll(Fd, Buffer.get(), Buffered, -1, &written);
    Buffered = 0;
    Reached += written;
    // The header counts whole frames of what reached the file.
    const std::uint64_t frame = std::uint64_t(ChannelCount) * 2;
    DataBytes = Reached / frame * frame;
    if (error != 0) return Fail(EncodeStatus::WriteFailed, CannotWrite(error));
    return true;
  }
  int WriteHeader() const {
    const auto header = detail::WavHeader(Rate, ChannelCount, std::uint32_t(DataBytes), ChannelMask);
    return WriteAll(Fd, header.data(), header.size(), 0);
  }
};

WavFileWriter::WavFileWriter(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

WavFileWriter::~WavFileWriter() {
  if (!m_impl->Finished) (void)Finish();
}

core::Result<std::unique_ptr<WavFileWriter>, EncodeFailure> WavFileWriter::Open(const QString& path, int sampleRate,
                                                                                int channels,
                                                                                std::uint32_t channelMask) {
  if (sampleRate <= 0 || channels < 1 || channels > 16) {
    return EncodeFailure{EncodeStatus::WriteFailed, QStringLiteral("No audio format.")};
  }
  auto impl = std::make_unique<Impl>();
  impl->Path = path;
  impl->Rate = sampleRate;
  impl->ChannelCount = channels;
  impl->ChannelMask = channelMask;
  const QByteArray name = core::EncodeFileName(path);
  impl->Fd = name.isEmpty() ? -1 : ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (impl->Fd < 0) {
    const int error = name.isEmpty() ? ENOENT : errno;
    return EncodeFailure{EncodeStatus::WriteFailed, QStringLiteral("Cannot create %1: %2")
                                                        .arg(core::DisplayFileName(path), core::SystemErrorText(error))};
  }
  // The data follows the header, which is rewritten with the sizes at the end.
  const auto header = detail::WavHeader(sampleRate, channels, 0, channelMask);
  if (const int error = WriteAll(impl->Fd, header.data(), header.size()); error != 0) {
    const QString why = impl->CannotWrite(error);
    ::close(impl->Fd);
    impl->Fd = -1;
    impl->Finished = true;
    return EncodeFailure{EncodeStatus::WriteFailed, why};
  }
  return std::unique_ptr<WavFileWriter>(new WavFileWriter(std::move(impl)));
}

bool WavFileWriter::Write(const std::int16_t* samples, std::size_t count) {
  Impl& d = *m_impl;
  if (!d.Failure.Ok() || d.Finished) return false;
  const std::uint64_t bytes = std::uint64_t(count) * 2;
  // What was taken before still reaches the file, at Finish.
  if (d.Reached + d.Buffered + bytes > kMaxDataBytes) {
    return d.Fail(EncodeStatus::WriteFailed, QStringLiteral("The WAV file would grow past 4 GiB."));
  }
  if (!d.Buffer) d.Buffer = std::make_unique_for_overwrite<char[]>(kBufferBytes);
  const auto* from = reinterpret_cast<const char*>(samples);
  std::size_t left = std::size_t(bytes);
  while (left > 0) {
    const std::size_t n = std::min(left, kBufferBytes - d.Buffered);
    std::memcpy(d.Buffer.get() + d.Buffered, from, n);
    d.Buffered += n;
    from += n;
    left -= n;
    if (d.Buffered == kBufferBytes && !d.Flush()) return false;
  }
  return true;
}

EncodeResult WavFileWriter::Finish() {
  Impl& d = *m_impl;
  if (d.Finished) return EncodeFailure{EncodeStatus::WriteFailed, QStringLiteral("Finished twice.")};
  d.Finished = true;
  (void)d.Flush();
  // The sizes describe what was written, also after a failure, so the file stays readable.
  if (const int error = d.WriteHeader(); error != 0) d.Fail(EncodeStatus::WriteFailed, d.CannotWrite(error));
  if (::close(d.Fd) != 0) d.Fail(EncodeStatus::WriteFailed, d.CannotWrite(errno));
  d.Fd = -1;
  return d.Failure;
}

}  // namespace vt::audio
