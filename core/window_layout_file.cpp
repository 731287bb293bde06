/*
 * Holds one layout path for the process; each OpenWindowLayout call makes a new settings object
 * that the caller owns.
 */
#include "core/window_layout_file.h"

#include "core/file_path.h"

namespace vt::core {
namespace {

QString& LayoutFilePath() {
  static QString path;
  return path;
}

}  // namespace

QString WindowLayoutFileBeside(const QString& prefsFile) {
  if (prefsFile.isEmpty()) return {};
  // The name is appended without a separator, so FolderOfPath's result must end in one.
  return FolderOfPath(prefsFile) + QStringLiteral("VelotoolLayout.ini");
}

void SetWindowLayoutFile(const QString& path) { LayoutFilePath() = path; }

QString WindowLayoutFile() { return LayoutFilePath(); }

std::unique_ptr<QSettings> OpenWindowLayout() {
  if (LayoutFilePath().isEmpty()) return nullptr;
  return std::make_unique<QSettings>(LayoutFilePath(), QSettings::IniFormat);
}

}  // namespace vt::core
