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

// Writes content into a new hidden file in the folder of finalPath, which exists; returns
// its path or sets error.
std::optional<QString> WriteBeside(const QString& finalPath, const QByteArray& content,
                                   bool executable, int& error) {
  const QFileInfo info(finalPath);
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
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= n;
  }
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

// Each entry names, in a comment line of its own, the folders below the data folder that
// registering made for it, so that unregistering removes those (when empty) and no other.
const QByteArray kMadeFoldersMark = "# Folders made by vltext --register: ";

// The folders on the way to an entry, below the data folder, deepest first:
// "kio/servicemenus/x.desktop" gives "kio/servicemenus", "kio".
QStringList FoldersOf(const QString& relativePath) {
  QStringList folders;
  for (qsizetype slash = relativePath.lastIndexOf(u'/'); slash > 0;
       slash = relativePath.lastIndexOf(u'/', slash - 1)) {
    folders << relativePath.left(slash);
  }
  return folders;
}

// Those of listed that lie on the way to the entry, deepest first.
QStringList FoldersOnTheWay(const QString& relativePath, const QStringList& listed) {
  QStringList folders = FoldersOf(relativePath);
  folders.removeIf([&listed](const QString& folder) { return !listed.contains(folder); });
  return folders;
}

// The folders an installed entry says registering made, of those on its own way only (a
// changed file must not make unregistering remove anything else), deepest first.
QStringList RecordedFolders(const QString& entryPath, const QString& relativePath) {
  QFile file(entryPath);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList recorded;
  for (const QByteArray& line : file.read(1 << 16).split('\n')) {
    if (!line.startsWith(kMadeFoldersMark)) continue;
    for (const QByteArray& folder : line.mid(kMadeFoldersMark.size()).split(';')) {
      recorded << QString::fromUtf8(folder);
    }
  }
  return FoldersOnTheWay(relativePath, recorded);
}

QByteArray MadeFoldersLine(const QStringList& folders) {
  if (folders.isEmpty()) return {};
  return kMadeFoldersMark + folders.join(u';').toUtf8() + '\n';
}

// Removes the folders (below home, deepest first) that are empty; the others stay.
void RemoveEmptyFolders(const QDir& home, const QStringList& folders) {
  for (const QString& folder : folders) ::rmdir(QFile::encodeName(home.filePath(folder)).constData());
}

// Makes the folders on the way to an entry, below home (which exists), and adds those it
// made to made, deepest first; false with error set when one cannot be made.
bool MakeFolders(const QDir& home, const QString& relativePath, QStringList& made, int& error) {
  const QStringList folders = FoldersOf(relativePath);
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) {
    const QByteArray path = QFile::encodeName(home.filePath(*it));
    if (::mkdir(path.constData(), 0755) == 0) {
      made.prepend(*it);
      continue;
    }
    struct stat info {};
    if (errno != EEXIST || ::stat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      error = errno == EEXIST ? ENOTDIR : errno;
      return false;
    }
  }
  return true;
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

core::Result<void> ShellRegistrar::Register() const {
  if (!IsUsableProgramPath(m_vltextPath)) {
    return core::Failure{Message(MessageId::ProgramPathUnusable).arg(m_vltextPath)};
  }
  const QDir home(m_dataHome);
  std::vector<PendingFile> pending;
  // Folders made by this call, deepest first: a failure takes them back with the files.
  QStringList madeNow;
  auto dropPending = [&pending, &madeNow, &home] {
    for (const PendingFile& f : pending) ::unlink(QFile::encodeName(f.TempPath).constData());
    RemoveEmptyFolders(home, madeNow);
  };
  for (const MenuEntry& entry : MenuEntries(m_vltextPath)) {
    const QString finalPath = home.filePath(entry.RelativePath);
    int error = 0;
    QStringList made;
    errno = 0;
    if (!QDir().mkpath(m_dataHome)) error = errno != 0 ? errno : EACCES;
    if (error != 0 || !MakeFolders(home, entry.RelativePath, made, error)) {
      dropPending();
      return core::Failure{Message(MessageId::MenuEntryNotWritten).arg(finalPath, SystemError(error))};
    }
    madeNow = made + madeNow;
    // Registering again keeps what the first registration made: those are still ours.
    const QStringList folders =
        FoldersOnTheWay(entry.RelativePath, RecordedFolders(finalPath, entry.RelativePath) + made);
    const auto temp = WriteBeside(finalPath, entry.Content + MadeFoldersLine(folders), entry.Executable, error);
    if (!temp) {
      dropPending();
      return core::Failure{Message(MessageId::MenuEntryNotWritten).arg(finalPath, SystemError(error))};
    }
    pending.push_back({*temp, finalPath});
  }
  // Everything is on disk; the renames make the new entries appear.
  for (std::size_t i = 0; i < pending.size(); ++i) {
    if (::rename(QFile::encodeName(pending[i].TempPath).constData(),
                 QFile::encodeName(pending[i].FinalPath).constData()) != 0) {
      const int error = errno;
      for (std::size_t j = i; j < pending.size(); ++j) {
        ::unlink(QFile::encodeName(pending[j].TempPath).constData());
      }
      // Entries already renamed into place keep their folders.
      return core::Failure{Message(MessageId::MenuEntryNotWritten).arg(pending[i].FinalPath, SystemError(error))};
    }
  }
  return {};
}

core::Result<void> ShellRegistrar::Unregister() const {
  QString reasons;
  const QDir home(m_dataHome);
  for (const MenuEntry& entry : MenuEntries(m_vltextPath)) {
    const QString path = home.filePath(entry.RelativePath);
    const QStringList made = RecordedFolders(path, entry.RelativePath);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT && errno != ENOTDIR) {
      const QString line = Message(MessageId::MenuEntryNotRemoved).arg(path, SystemError(errno));
      reasons += reasons.isEmpty() ? line : u'\n' + line;
      continue;
    }
    RemoveEmptyFolders(home, made);
  }
  if (!reasons.isEmpty()) return core::Failure{reasons};
  return {};
}

bool ShellRegistrar::IsRegistered() const {
  for (const QString& path : EntryPaths()) {
    // Only presence counts: content and mode are not compared, and a folder at the path fails.
    if (!QFileInfo(path).isFile()) return false;
  }
  return true;
}

}  // namespace vt::shellext
