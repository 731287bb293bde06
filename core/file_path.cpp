/*
 * Cuts paths just after the last "/"; without one, lastIndexOf gives -1 and the cut falls at 0.
 */
#include "core/file_path.h"

namespace vt::core {

QString FileNameOfPath(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FolderOfPath(const QString& path) {
  return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString WithTrailingSlash(const QString& path) {
  if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
  return path + QLatin1Char('/');
}

}  // namespace vt::core
