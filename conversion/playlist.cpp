#include "conversion/playlist.h"

#include "core/file_name_bytes.h"
#include "core/file_path.h"
#include "core/file_system.h"

namespace vt::conversion {

bool WritePlaylist(const QString& folder, const QStringList& entries) {
  // Each name with the very bytes of the file it names, also where those are not UTF-8.
  QByteArray bytes;
  for (const QString& entry : entries) bytes += core::EncodeFileName(entry) + "\r\n";
  return core::WriteFileReplacing(core::WithTrailingSlash(folder) + QString::fromUtf16(kPlaylistFileName), bytes).Ok();
}

}  // namespace vt::conversion
