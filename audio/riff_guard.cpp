#include "audio/riff_guard.h"

#include <QFile>
#include <cstdint>

#include "core/file_system.h"

namespace vt::audio {
namespace {

std::uint32_t Le32(const char* p) {
  return std::uint32_t(std::uint8_t(p[0])) | std::uint32_t(std::uint8_t(p[1])) << 8 |
         std::uint32_t(std::uint8_t(p[2])) << 16 | std::uint32_t(std::uint8_t(p[3])) << 24;
}

// A real file has a handful of top-level chunks; a walk over more is not worth its reads.
constexpr int kMaxChunks = 256;

}  // namespace

bool RiffListsFitTheFile(const QString& path) {
  QFile file(path);
  if (!core::OpenFile(file, path, QIODevice::ReadOnly)) return true;
  char header[12];
  if (file.read(header, 12) != 12 || QByteArrayView(header, 4) != "RIFF") return true;
  const qint64 size = file.size();
  qint64 offset = 12;
  for (int n = 0; n < kMaxChunks && offset + 8 <= size; ++n) {
    char chunk[8];
    if (!file.seek(offset) || file.read(chunk, 8) != 8) return true;
    const qint64 length = Le32(chunk + 4);
    const qint64 left = size - offset - 8;
    if (QByteArrayView(chunk, 4) == "LIST" && length > left) return false;
    // A data chunk that runs past the end is a cut recording: nothing follows it.
    if (length >= left) return true;
    offset += 8 + length + (length & 1);
  }
  return true;
}

}  // namespace vt::audio
