// Program entry of vltext: hands the paths a file manager names to velotool through a
// hand-over list file, and installs or removes the file managers' context-menu entries.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

#include "core/file_name_bytes.h"
#include "core/file_system.h"
#include "core/message_table.h"
#include "core/preferences.h"
#include "core/translations.h"
#include "shellext/detached_start.h"
#include "shellext/hand_over_list.h"
#include "shellext/shell_registrar.h"

namespace {

using vt::core::Message;
using vt::core::MessageId;

// Exit codes.
constexpr int kDone = 0;
constexpr int kNothingToDo = 1;  // no path given; --status: entries not installed
constexpr int kFailed = 2;       // bad usage, or the work could not be done

void PrintError(const QString& text) {
  std::fprintf(stderr, "vltext: %s\n", text.toLocal8Bit().constData());
}

void Print(std::FILE* stream, const QString& text) { std::fputs(text.toLocal8Bit().constData(), stream); }

// The program's own path, links resolved: velotool is looked for beside it and the menu
// entries name it. Without it nothing may be guessed from the current folder.
std::optional<QString> OwnPath() {
  const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  if (path.isEmpty()) {
    PrintError(Message(MessageId::OwnPathUnknown).arg(QStringLiteral("/proc/self/exe")));
    return std::nullopt;
  }
  return path;
}

// An argument as the messages show it: bytes that are not UTF-8 as "\xNN".
QString Shown(const QByteArray& argument) {
  return vt::core::DisplayFileName(vt::core::DecodeFileName(argument));
}

// vltext's current folder as bytes (any name, UTF-8 or not), or the system's reason.
std::optional<QByteArray> CurrentFolder(QString& reason) {
  QByteArray folder(256, '\0');
  while (::getcwd(folder.data(), static_cast<size_t>(folder.size())) == nullptr) {
    if (errno != ERANGE) {
      reason = QString::fromLocal8Bit(std::strerror(errno));
      return std::nullopt;
    }
    folder.resize(folder.size() * 2);
  }
  folder.truncate(static_cast<qsizetype>(std::strlen(folder.constData())));
  return folder;
}

int RunRegistrar(const QString& option) {
  const std::optional<QString> dataHome = vt::core::UserDataHome();
  if (!dataHome) {
    PrintError(Message(MessageId::NoDataFolder));
    return kFailed;
  }
  const std::optional<QString> self = OwnPath();
  if (!self) return kFailed;
  const vt::shellext::ShellRegistrar registrar(*dataHome, *self);
  if (option == u"--status") return registrar.IsRegistered() ? kDone : kNothingToDo;
  const auto outcome = option == u"--register" ? registrar.Register() : registrar.Unregister();
  if (!outcome.Ok()) {
    PrintError(outcome.Reason());
    return kFailed;
  }
  return kDone;
}

int HandOver(const QStringList& paths) {
  using vt::shellext::HandOverStatus;
  const std::optional<QString> self = OwnPath();
  if (!self) return kDone;  // like a program that cannot be started
  const QString program = QDir(QFileInfo(*self).absolutePath()).filePath(QStringLiteral("velotool"));
  const QString folder = vt::shellext::TemporaryFolder();
  const auto list = vt::shellext::WriteHandOverListFile(paths, folder);
  if (list.Status == HandOverStatus::NotCreated) {
    // Without a list there is nothing to hand over.
    PrintError(Message(MessageId::HandOverListNotCreated).arg(folder, list.Reason));
    return kFailed;
  }
  if (list.Status == HandOverStatus::NotWritten) {
    // As with a list that cannot be opened: velotool still starts and finds no entries.
    PrintError(Message(MessageId::HandOverListNotWritten).arg(list.Path, list.Reason));
  }
  const auto start = vt::shellext::StartDetached(program, {u'@' + list.Path});
  if (!start.Ok()) PrintError(Message(MessageId::ProgramNotStarted).arg(program, start.Reason()));
  // The hand-over itself is done either way, as the file manager expects.
  return kDone;
}

}  // namespace

int main(int argc, char** argv) {
  // Only for the translations: the arguments are read here, with their bytes.
  int qtArgc = 1;
  const QCoreApplication application(qtArgc, argv);
  vt::core::InstallTranslations(*QCoreApplication::instance(), vt::core::ProgramFolder());
  const QStringList options = {QStringLiteral("--register"), QStringLiteral("--unregister"),
                               QStringLiteral("--status"),   QStringLiteral("--help"),
                               QStringLiteral("-h"),         QStringLiteral("--version")};
  if (argc == 2 && options.contains(QFile::decodeName(argv[1]))) {
    const QString option = QFile::decodeName(argv[1]);
    if (option == u"--help" || option == u"-h") {
      Print(stdout, Message(MessageId::VltextUsage));
      return kDone;
    }
    if (option == u"--version") {
      Print(stdout, QStringLiteral("Velotune Pro " VT_VERSION_TEXT "\n"));
      return kDone;
    }
    return RunRegistrar(option);
  }

  QStringList paths;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const QByteArray raw(argv[i]);
    if (!optionsEnded && raw == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && raw.startsWith('-') && raw != "-") {
      PrintError(Message(MessageId::InvalidCommandLineParameter).arg(Shown(raw)));
      Print(stderr, Message(MessageId::VltextUsage));
      return kFailed;
    }
    if (raw.isEmpty()) continue;
    // velotool reads the list in a folder of its own: a relative path must arrive whole.
    QByteArray absolute = raw;
    if (!raw.startsWith('/')) {
      QString reason;
      const std::optional<QByteArray> folder = CurrentFolder(reason);
      if (!folder) {
        PrintError(Message(MessageId::RelativePathNotHandedOver).arg(Shown(raw), reason));
        continue;
      }
      absolute = vt::shellext::AbsoluteHandOverPath(raw, *folder);
    }
    const QString path = vt::core::DecodeFileName(absolute);
    // The list is UTF-16: a name that is not UTF-8 would arrive as a different name.
    if (vt::core::HasUndecodableBytes(path)) {
      PrintError(Message(MessageId::PathNotHandedOver).arg(Shown(absolute)));
      continue;
    }
    // The list has one path per line: velotool would read such a path as two.
    if (path.contains(u'\n') || path.contains(u'\r')) {
      QString shown = path;
      shown.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r"));
      PrintError(Message(MessageId::PathWithLineBreakNotHandedOver).arg(shown));
      continue;
    }
    paths << path;
  }
  if (paths.isEmpty()) return kNothingToDo;
  return HandOver(paths);
}
