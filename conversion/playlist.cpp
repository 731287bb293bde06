#include "conversion/playlist.h"

#include <QDir>
#include <QSaveFile>

namespace vt::conversion {

bool WritePlaylist(const QString& folder, const QStringList& entries) {
  QByteArray bytes;
  for (const QString& entry : entries) bytes += entry.toUtf8() + "\r\n";
  QSaveFile file(QDir(folder).filePath(QString::fromUtf16(kPlaylistFileName)));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(bytes);
  return file.commit();
}

}  // namespace vt::conversion
