/*
 * Puts the files from MenuEntries in place below the data folder, and removes or looks for them at
 * the same paths. Register works in two rounds: WriteBeside stores every file under a temporary
 * name, and the renames start only when all of that has succeeded. Nothing is remembered between
 * calls, so Unregister and IsRegistered work out the paths again through EntryPaths.
 */
#include "shellext/shell_registrar.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/message_table.h"
#include "shellext/menu_entries.h"

namespace vt::shellext {

namespace {

using core::Message;
using core::MessageId;

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

struct PendingFile {
  QString TempPath;
  QString FinalPath;
};

// Writes content into a new hidden file in the folder of finalPath; returns its path or
// sets error.
std::optional<QString> WriteBeside(const QString& finalPath, const QByteArray& content,
                                   bool executable, int& error) {
  const QFileInfo info(finalPath);
  // mkpath reports only success or failure, so errno is cleared first; if it is still 0
  // afterwards, EACCES is reported.
  errno = 0;
  if (!QDir().mkpath(info.absolutePath())) {
    error = errno != 0 ? errno : EACCES;
    return std::nullopt;
  }
  // The temporary file shares the final folder because rename cannot cross file systems. mkostemp
  // puts the real name into pattern, which the cleanup and the return value use.
  QByteArray pattern = QFile::encodeName(info.absolutePath()) + "/.velotune-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  const char* p = content.constData();
  qsizetype left = content.size();
  bool ok = true;
  while (ok && left > 0) {
    // One call may write less than asked: after 40 of 100 bytes, p moves on by 40 and left is 60.
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= n;
  }
  // After a failure the later steps are skipped, so errno still belongs to the first one and is
  // saved before close can change it. mkostemp creates the file with mode 0600, hence the fchmod.
  ok = ok && ::fchmod(fd, executable ? 0755 : 0644) == 0;
  ok = ok && ::fsync(fd) == 0;
  if (!ok) error = errno;
  if (::close(fd) != 0 && ok) {
    error = errno;
    ok = false;
  }
  if (!ok) {
    ::unlink(pattern.constData());
    return std::nullopt;
  }
  return QFile::decodeName(pattern);
}

}  // namespace

ShellRegistrar::ShellRegistrar(QString dataHome, QString vltextPath)
    : m_dataHome(std::move(dataHome)), m_vltextPath(std::move(vltextPath)) {}

QStringList ShellRegistrar::EntryPaths() const {
  QStringList paths;
  const QDir home(m_dataHome);
  for (const MenuEntry& entry : MenuEntries(m_vltextPath)) paths << home.filePath(entry.RelativePath);
  return paths;
}

RegistrarOutcome ShellRegistrar::Register() const {
  if (!IsUsableProgramPath(m_vltextPath)) {
    return {false, Message(MessageId::ProgramPathUnusable).arg(m_vltextPath)};
  }
  const QDir home(m_dataHome);
  std::vector<PendingFile> pending;
  auto dropPending = [&pending] {
    for (const PendingFile& f : pending) ::unlink(QFile::encodeName(f.TempPath).constData());
  };
  for (const MenuEntry& entry : MenuEntries(m_vltextPath)) {
    const QString finalPath = home.filePath(entry.RelativePath);
    int error = 0;
    const auto temp = WriteBeside(finalPath, entry.Content, entry.Executable, error);
    if (!temp) {
      dropPending();
      return {false, Message(MessageId::MenuEntryNotWritten).arg(finalPath, SystemError(error))};
    }
    pending.push_back({*temp, finalPath});
  }
  // Everything is on disk; the renames make the new entries appear.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (::rename(QFile::encodeName(pending[i].TempPath).constData(),
                 QFile::encodeName(pending[i].FinalPath).constData()) != 0) {
      // Saved before unlink can change it. Files before i are already renamed, so the cleanup
      // starts at i.
      const int error = errno;
      for (std::size_t j = i; j < pending.size(); ++j) {
        ::unlink(QFile::encodeName(pending[j].TempPath).constData());
      }
      return {false,
              Message(MessageId::MenuEntryNotWritten).arg(pending[i].FinalPath, SystemError(error))};
    }
  }
  return {true, {}};
}

RegistrarOutcome ShellRegistrar::Unregister() const {
  RegistrarOutcome outcome{true, {}};
  for (const QString& path : EntryPaths()) {
    // ENOTDIR means a folder in the path is a plain file, so the entry cannot exist either. Other
    // failures are collected, one line each, and the loop goes on.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT && errno != ENOTDIR) {
      const QString line = Message(MessageId::MenuEntryNotRemoved).arg(path, SystemError(errno));
      outcome.Ok = false;
      outcome.Message += outcome.Message.isEmpty() ? line : u'\n' + line;
    }
  }
  return outcome;
}

bool ShellRegistrar::IsRegistered() const {
  for (const QString& path : EntryPaths()) {
    // Only presence counts: content and mode are not compared, and a folder at the path fails.
    if (!QFileInfo(path).isFile()) return false;
  }
  return true;
}

}  // namespace vt::shellext
