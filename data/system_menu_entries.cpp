// Build tool: writes the file managers' context-menu entries for every user, the same entries
// that "vltext --register" writes for one, naming the installed vltext.
//   vt_system_menu_entries VLTEXT_PATH DATA_DIR
// DATA_DIR is the system data folder (share/) the entries are written below.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "shellext/menu_entries.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: vt_system_menu_entries VLTEXT_PATH DATA_DIR\n", stderr);
    return 2;
  }
  const QString vltext = QFile::decodeName(argv[1]);
  const QDir dataDir(QFile::decodeName(argv[2]));
  if (!vt::shellext::IsUsableProgramPath(vltext)) {
    std::fprintf(stderr, "vt_system_menu_entries: unusable program path %s\n", argv[1]);
    return 2;
  }
  for (const vt::shellext::MenuEntry& entry : vt::shellext::MenuEntries(vltext)) {
    // GNOME Files reads scripts from the user's folder only.
    if (entry.RelativePath.startsWith(QStringLiteral("nautilus/"))) continue;
    const QString path = dataDir.filePath(entry.RelativePath);
    QFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(entry.Content) != entry.Content.size()) {
      std::fprintf(stderr, "vt_system_menu_entries: cannot write %s\n", QFile::encodeName(path).constData());
      return 1;
    }
  }
  return 0;
}
