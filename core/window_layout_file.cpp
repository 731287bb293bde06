#include "core/window_layout_file.h"

namespace vt::core {
namespace {

QString& LayoutFilePath() {
  static QString path;
  return path;
}

}  // namespace

QString WindowLayoutFileBeside(const QString& prefsFile) {
  if (prefsFile.isEmpty()) return {};
  const qsizetype slash = prefsFile.lastIndexOf(u'/');
  return prefsFile.left(slash + 1) + QStringLiteral("VelotoolLayout.ini");
}

void SetWindowLayoutFile(const QString& path) { LayoutFilePath() = path; }

QString WindowLayoutFile() { return LayoutFilePath(); }

std::unique_ptr<QSettings> OpenWindowLayout() {
  if (LayoutFilePath().isEmpty()) return nullptr;
  return std::make_unique<QSettings>(LayoutFilePath(), QSettings::IniFormat);
}

}  // namespace vt::core
