/*
 * Asks core::SameFile about each source in turn until one matches; an empty list gives false.
 */
#include "conversion/run_sources.h"

#include "core/file_system.h"

namespace vt::conversion {

bool IsSourceOfRun(const QString& path, const QStringList& sourcePaths) {
  for (const QString& source : sourcePaths) {
    if (core::SameFile(path, source)) return true;
  }
  return false;
}

}  // namespace vt::conversion
