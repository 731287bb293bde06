#pragma once
// The small file-type icons of the list: one entry per MIME type, found from the file's name
// and content, shown with the desktop theme's icon for that type (ours when the theme has none).
// IconIndex may be asked from any thread; Icon only on the GUI thread.

#include <QIcon>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace vt::ui {

class FileIconCache {
 public:
  // The index of the file's type; the same type always gets the same index.
  [[nodiscard]] int IconIndex(const QString& path);
  // The icon of an index from IconIndex; a null icon for -1 or an unknown index.
  [[nodiscard]] QIcon Icon(int index);

 private:
  QMutex m_mutex;
  QStringList m_mimeNames;              // by index
  QList<QStringList> m_themeNames;      // by index: the theme names to try, best first
  QList<QIcon> m_icons;                 // by index, made on first use on the GUI thread
};

}  // namespace vt::ui
