#pragma once
// The per-user context-menu entries that make the file managers run vltext with the
// selection: their places under the user's data folder and their exact content.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vt::shellext {

struct MenuEntry {
  QString RelativePath;  // below the user's data folder ($XDG_DATA_HOME or ~/.local/share)
  QByteArray Content;
  bool Executable = false;  // Dolphin runs only executable service menus; scripts must be
};

// The MIME types the entries are offered for: MP3 files, WAV files (under each of the names
// the shared MIME database and older systems use) and folders.
[[nodiscard]] QStringList MenuMimeTypes();

// The Dolphin service menu, the GNOME Files script and the Nemo action, each running the
// vltext at vltextPath (absolute) with the selected paths.
[[nodiscard]] std::vector<MenuEntry> MenuEntries(const QString& vltextPath);

// True when the path can be written into the entries: no control characters.
[[nodiscard]] bool IsUsableProgramPath(const QString& path);

// One argument in the Exec key of a desktop entry: in double quotes with the characters
// " ` $ and backslash escaped, then backslash and "%" escaped once more for the key file
// and its field codes.
[[nodiscard]] QString DesktopExecArgument(const QString& argument);

// One word for a POSIX shell: in single quotes, each ' written as '\''.
[[nodiscard]] QString ShellWord(const QString& word);

}  // namespace vt::shellext
