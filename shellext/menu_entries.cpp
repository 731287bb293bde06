#include "shellext/menu_entries.h"

#include "core/message_table.h"

namespace vt::shellext {

namespace {

using core::Message;
using core::MessageId;

const QString kIconName = QStringLiteral("velotune-pro");

QByteArray DolphinServiceMenu(const QString& vltextPath) {
  const QString text =
      // An action group takes only Name, Icon and Exec; the help text is the entry's Comment.
      // Dolphin reads the entry's MimeType and Actions whatever its Type, and the desktop
      // entry rules allow those two only in an Application; NoDisplay keeps it out of every
      // menu, and its own Exec does what the action does. X-KDE-ServiceTypes is for older
      // Dolphins, which looked service menus up by it.
      QStringLiteral("[Desktop Entry]\n"
                     "Type=Application\n"
                     "NoDisplay=true\n"
                     "Name=%2\n"
                     "Comment=%3\n"
                     "Icon=%4\n"
                     "Exec=%5 -- %F\n"
                     "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                     "MimeType=%1;\n"
                     "Actions=processInVelotune;\n"
                     "X-KDE-Priority=TopLevel\n"
                     "\n"
                     "[Desktop Action processInVelotune]\n"
                     "Name=%2\n"
                     "Icon=%4\n"
                     "Exec=%5 -- %F\n")
          .arg(MenuMimeTypes().join(u';'), Message(MessageId::ContextMenuCommand),
               Message(MessageId::ContextMenuHelp), kIconName, DesktopExecArgument(vltextPath));
  return text.toUtf8();
}

// GNOME Files offers every script for every selection, so the script itself keeps only
// MP3 files, WAV files and folders. It gets the local paths one per line in
// NAUTILUS_SCRIPT_SELECTED_FILE_PATHS, and the selected names as arguments as well; the
// names are taken when the lines cannot be told apart.
QByteArray GnomeFilesScript(const QString& vltextPath) {
  // The for loop takes its list once, so its body may rebuild the arguments: each turn shifts one
  // path off the front and appends it again if kept. With set -f and IFS as a line break, blanks
  // and * in paths stay literal. Two files whose paths make 3 lines leave the 2 name arguments in
  // use.
  const QString text =
      QStringLiteral(
          "#!/bin/sh\n"
          "# %1: %2.\n"
          "# Written by vltext --register; vltext --unregister removes it.\n"
          "vltext=%3\n"
          "count() { echo $#; }\n"
          "if [ -n \"${NAUTILUS_SCRIPT_SELECTED_FILE_PATHS:-}\" ]; then\n"
          "  set -f\n"
          "  IFS='\n"
          "'\n"
          "  # A path holding a line break shows as more lines than there are names;\n"
          "  # then the names are taken instead, whole.\n"
          "  lines=$(count $NAUTILUS_SCRIPT_SELECTED_FILE_PATHS)\n"
          "  if [ \"$#\" -eq 0 ] || [ \"$lines\" -eq \"$#\" ]; then\n"
          "    set -- $NAUTILUS_SCRIPT_SELECTED_FILE_PATHS\n"
          "  fi\n"
          "  unset IFS\n"
          "  set +f\n"
          "fi\n"
          "for path do\n"
          "  shift\n"
          "  if [ -d \"$path\" ]; then\n"
          "    set -- \"$@\" \"$path\"\n"
          "  elif [ -f \"$path\" ]; then\n"
          "    case $path in\n"
          "      *.[mM][pP]3 | *.[wW][aA][vV]) set -- \"$@\" \"$path\" ;;\n"
          "    esac\n"
          "  fi\n"
          "done\n"
          "[ \"$#\" -gt 0 ] || exit 0\n"
          "exec \"$vltext\" -- \"$@\"\n")
          .arg(Message(MessageId::ContextMenuCommand), Message(MessageId::ContextMenuHelp),
               ShellWord(vltextPath));
  return text.toUtf8();
}

QByteArray NemoAction(const QString& vltextPath) {
  // Nemo expands % tokens in Exec and then splits it as a shell would.
  QString program = ShellWord(vltextPath);
  // The backslash in ShellWord's '\'' is doubled for the key file, and a folder named 5% becomes
  // 5%%.
  program.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("%%"));
  const QString text = QStringLiteral("[Nemo Action]\n"
                                      "Name=%1\n"
                                      "Comment=%2\n"
                                      "Icon-Name=%3\n"
                                      "Exec=%4 -- %F\n"
                                      "Selection=notnone\n"
                                      "Mimetypes=%5;\n")
                           .arg(Message(MessageId::ContextMenuCommand),
                                Message(MessageId::ContextMenuHelp), kIconName, program,
                                MenuMimeTypes().join(u';'));
  return text.toUtf8();
}

}  // namespace

QStringList MenuMimeTypes() {
  return {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav"),
          QStringLiteral("audio/vnd.wave"), QStringLiteral("inode/directory")};
}

std::vector<MenuEntry> MenuEntries(const QString& vltextPath) {
  return {
      {QStringLiteral("kio/servicemenus/velotune-pro.desktop"), DolphinServiceMenu(vltextPath), true},
      // The script's name is its menu entry; in English whatever the language, so that an
      // unregister under another language finds the script that a register wrote.
      {QStringLiteral("nautilus/scripts/") + core::EnglishMessage(MessageId::ContextMenuCommand),
       GnomeFilesScript(vltextPath), true},
      {QStringLiteral("nemo/actions/velotune-pro.nemo_action"), NemoAction(vltextPath), false},
  };
}

bool IsUsableProgramPath(const QString& path) {
  for (const QChar c : path) {
    // A line break would end the Exec line early; blanks, quotes and percent signs pass, since the
    // escaping handles them.
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
  }
  return !path.isEmpty();
}

QString DesktopExecArgument(const QString& argument) {
  QString quoted = QStringLiteral("\"");
  for (const QChar c : argument) {
    // The backslash added here is doubled again below, so the order matters: a$b becomes a\$b,
    // then a\\$b.
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += u'\\';
    quoted += c;
  }
  quoted += u'"';
  // The key file reads "\\" as one backslash; "%%" is a literal percent sign.
  quoted.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("%%"));
  return quoted;
}

QString ShellWord(const QString& word) {
  QString quoted = word;
  // Nothing can be escaped inside single quotes, so each one closes the word, adds an escaped
  // quote and reopens it: it's gives 'it'\''s'.
  quoted.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + quoted + u'\'';
}

}  // namespace vt::shellext
