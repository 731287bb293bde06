/*
 * Keeps three parallel lists in step under one lock: IconIndex appends to all of them, and Icon
 * later fills the null icon left in a slot.
 */
#include "ui/file_icon_cache.h"

#include <QMimeDatabase>
#include <QMutexLocker>

namespace vt::ui {

int FileIconCache::IconIndex(const QString& path) {
  // Done before locking, so that a slow disk does not hold up other threads.
  const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
  QMutexLocker lock(&m_mutex);
  const qsizetype known = m_mimeNames.indexOf(type.name());
  if (known >= 0) return static_cast<int>(known);
  m_mimeNames.append(type.name());
  m_themeNames.append({type.iconName(), type.genericIconName(), QStringLiteral("audio-x-generic")});
  m_icons.append(QIcon());
  return static_cast<int>(m_mimeNames.size() - 1);
}

QIcon FileIconCache::Icon(int index) {
  QMutexLocker lock(&m_mutex);
  if (index < 0 || index >= m_icons.size()) return {};
  QIcon& icon = m_icons[index];
  if (icon.isNull()) {
    for (const QString& name : m_themeNames.at(index)) {
      if (QIcon::hasThemeIcon(name)) {
        icon = QIcon::fromTheme(name);
        break;
      }
    }
    // Also ends the search for good, since the slot is no longer null.
    if (icon.isNull()) icon = QIcon(QStringLiteral(":/icons/audio-file.svg"));
  }
  return icon;
}

}  // namespace vt::ui
