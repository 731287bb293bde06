/*
 * Turns path text into bytes with EncodeFileName and passes these to POSIX and Linux calls; names
 * the system hands back go through DecodeFileName, so a listed name can be given straight to
 * another function here. Functions that test for an empty name fail before any system call, with
 * ENOENT where they report an error. The two replacing writers fill a temporary file completely
 * through WriteAllBytes and only then rename it over the target. ReadWholeFile builds on StatPath
 * and OpenFile, and ProgramFolder on CanonicalPath by way of ProgramFilePath.
 */
#include "core/file_system.h"

#include <QCoreApplication>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_name_bytes.h"

namespace vt::core {
namespace {

// Writes all of bytes to fd; 0, or the errno of the failure.
int WriteAllBytes(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    // write may take fewer bytes than asked: with 10 left and 4 written, the next round offers the
    // remaining 6 from p + 4.
    const ssize_t n = ::write(fd, p, std::size_t(left));
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 sets no errno, so it is reported as EIO; carrying on instead could loop
    // without progress.
    if (n <= 0) return n < 0 ? errno : EIO;
    p += n;
    left -= n;
  }
  return 0;
}

}  // namespace

PathInfo StatPath(const QString& path) {
  PathInfo info;
  const QByteArray name = EncodeFileName(path);
  if (name.isEmpty()) {
    info.Error = ENOENT;
    return info;
  }
  struct stat st {};
  // lstat looks at the link itself and must come before stat, which refills st from the target. A
  // dangling link therefore ends with IsSymLink true, Exists false and Error ENOENT.
  if (::lstat(name.constData(), &st) == 0 && S_ISLNK(st.st_mode)) info.IsSymLink = true;
  if (::stat(name.constData(), &st) != 0) {
    info.Error = errno;
    return info;
  }
  info.Exists = true;
  info.IsDirectory = S_ISDIR(st.st_mode);
  info.IsRegularFile = S_ISREG(st.st_mode);
  if (info.IsRegularFile) info.Size = qint64(st.st_size);
  // The seconds are widened before the multiplication so that it runs in 64 bits; 2 s and 5 ns
  // give 2000000005.
  info.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + qint64(st.st_mtim.tv_nsec);
  return info;
}

bool MakePath(const QString& path, int* error) {
  const QByteArray name = EncodeFileName(path);
  auto fail = [error](int e) {
    if (error != nullptr) *error = e;
    return false;
  };
  if (name.isEmpty()) return fail(ENOENT);
  struct stat st {};
  if (::stat(name.constData(), &st) == 0) return S_ISDIR(st.st_mode) ? true : fail(ENOTDIR);
  // Every level from the top; one that exists already (made meanwhile too) is fine.
  for (qsizetype at = 1; at <= name.size(); ++at) {
    // A level ends before a "/" or at the end of the name: "/a/b" gives "/a" at 2 and "/a/b" at 4.
    // Starting at 1 passes over the root's own slash.
    if (at < name.size() && name[at] != '/') continue;
    const QByteArray level = name.left(at);
    // A doubled or trailing slash yields a level such as "a/", whose folder was already handled as
    // "a".
    if (level.endsWith('/')) continue;
    if (::mkdir(level.constData(), 0777) != 0 && errno != EEXIST) return fail(errno);
  }
  // EEXIST above also covers a plain file standing in the way, so only this last look proves that
  // the path is a folder.
  if (::stat(name.constData(), &st) != 0) return fail(errno);
  return S_ISDIR(st.st_mode) ? true : fail(ENOTDIR);
}

bool RemoveFile(const QString& path) {
  const QByteArray name = EncodeFileName(path);
  return !name.isEmpty() && ::unlink(name.constData()) == 0;
}

bool RenameWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray a = EncodeFileName(from);
  const QByteArray b = EncodeFileName(to);
  if (a.isEmpty() || b.isEmpty()) return false;
  if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors lead to the fallback; others, such as EEXIST for a taken name, are
  // final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link cannot replace anything either.
  if (::link(a.constData(), b.constData()) != 0) return false;
  // The file has both names for a moment; dropping the old one completes the rename.
  return ::unlink(a.constData()) == 0;
}

bool RenameReplacing(const QString& from, const QString& to, int* error) {
  const QByteArray a = EncodeFileName(from);
  const QByteArray b = EncodeFileName(to);
  auto fail = [error](int e) {
    if (error != nullptr) *error = e;
    return false;
  };
  if (a.isEmpty() || b.isEmpty()) return fail(ENOENT);
  if (::rename(a.constData(), b.constData()) != 0) return fail(errno);
  return true;
}

bool SyncFile(const QString& path, int* error) {
  const QByteArray name = EncodeFileName(path);
  const int fd = name.isEmpty() ? -1 : ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  // errno is read right after the failed open, before another call can change it; for an empty
  // name no call was made, so ENOENT is supplied.
  int e = fd < 0 ? (name.isEmpty() ? ENOENT : errno) : 0;
  if (fd >= 0) {
    if (::fsync(fd) != 0) e = errno;
    ::close(fd);
  }
  if (e != 0 && error != nullptr) *error = e;
  return e == 0;
}

bool CanListFolder(const QString& folder) {
  const QByteArray name = EncodeFileName(folder);
  DIR* dir = name.isEmpty() ? nullptr : ::opendir(name.constData());
  if (dir == nullptr) return false;
  ::closedir(dir);
  return true;
}

std::optional<QStringList> FolderEntries(const QString& folder) {
  const QByteArray name = EncodeFileName(folder);
  DIR* dir = name.isEmpty() ? nullptr : ::opendir(name.constData());
  if (dir == nullptr) return std::nullopt;
  QStringList names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    names.append(DecodeFileName(QByteArrayView(entry->d_name)));
  }
  ::closedir(dir);
  return names;
}

QString HostName() {
  char name[256] = {};
  // Offering one byte less than the zeroed buffer keeps the last byte 0, so the name is terminated
  // even if it was cut off.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return QStringLiteral("localhost");
  return QString::fromLocal8Bit(name);
}

std::optional<FileIdentity> IdentityOf(const QString& path) {
  const QByteArray name = EncodeFileName(path);
  struct stat st {};
  if (name.isEmpty() || ::stat(name.constData(), &st) != 0) return std::nullopt;
  return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

bool SameFile(const QString& a, const QString& b) {
  struct stat sa {};
  struct stat sb {};
  const QByteArray na = EncodeFileName(a);
  const QByteArray nb = EncodeFileName(b);
  if (na.isEmpty() || nb.isEmpty()) return false;
  if (::stat(na.constData(), &sa) != 0 || ::stat(nb.constData(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

Result<void> OpenFile(QFile& file, const QString& path, QIODevice::OpenMode mode) {
  int flags = O_CLOEXEC;
  if (mode.testFlag(QIODevice::ReadOnly) && mode.testFlag(QIODevice::WriteOnly)) {
    flags |= O_RDWR | O_CREAT;
  } else if (mode.testFlag(QIODevice::WriteOnly)) {
    flags |= O_WRONLY | O_CREAT;
  } else {
    flags |= O_RDONLY;
  }
  // Maps Qt's modes to open flags: WriteOnly alone empties the file, ReadOnly with WriteOnly keeps
  // its content unless Truncate is given, and Append takes precedence over Truncate.
  if (mode.testFlag(QIODevice::WriteOnly)) {
    if (mode.testFlag(QIODevice::NewOnly)) flags |= O_EXCL;
    if (mode.testFlag(QIODevice::Append)) flags |= O_APPEND;
    else if (mode.testFlag(QIODevice::Truncate) || !mode.testFlag(QIODevice::ReadOnly)) flags |= O_TRUNC;
  }
  const QByteArray name = EncodeFileName(path);
  const int fd = name.isEmpty() ? -1 : ::open(name.constData(), flags, 0666);
  if (fd < 0) return Failure{SystemErrorText(name.isEmpty() ? ENOENT : errno)};
  // Truncate and NewOnly have already taken effect in the open call, so QFile is given the mode
  // without them.
  const QIODevice::OpenMode qtMode = mode & ~(QIODevice::Truncate | QIODevice::NewOnly | QIODevice::ExistingOnly);
  // On success AutoCloseHandle makes file the owner of fd; on failure fd still belongs to this
  // function, which closes it.
  if (!file.open(fd, qtMode, QFileDevice::AutoCloseHandle)) {
    const QString why = file.errorString();
    ::close(fd);
    return Failure{why};
  }
  return {};
}

bool ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes) {
  const PathInfo info = StatPath(path);
  // Testing the type before opening keeps a FIFO from blocking the open. A file of exactly
  // maxBytes is accepted.
  if (!info.IsRegularFile || info.Size > maxBytes) return false;
  QFile file;
  if (!OpenFile(file, path, QIODevice::ReadOnly)) return false;
  bytes = file.read(maxBytes);
  return file.error() == QFileDevice::NoError;
}

Result<void> WriteFileReplacing(const QString& path, const QByteArray& bytes) {
  const QByteArray name = EncodeFileName(path);
  QByteArray temporary = name + ".XXXXXX";
  // mkostemp overwrites the six X in place, so temporary holds the real name afterwards. Being in
  // the target's folder keeps the later rename within one file system.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  auto fail = [](int e) { return Failure{SystemErrorText(e)}; };
  if (fd < 0) return fail(errno);
  // mkstemp makes the file for the user only; a playlist is as readable as any other output.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  (void)::fchmod(fd, 0666 & ~mask);
  if (const int e = WriteAllBytes(fd, bytes); e != 0) {
    ::close(fd);
    ::unlink(temporary.constData());
    return fail(e);
  }
  // close can report a late write error, so the rename runs only if it succeeded and the old
  // content stays otherwise.
  if (::close(fd) != 0 || ::rename(temporary.constData(), name.constData()) != 0) {
    // Saved first because unlink may change errno.
    const int e = errno;
    ::unlink(temporary.constData());
    return fail(e);
  }
  return {};
}

bool IsExecutableFile(const QString& path) {
  const QByteArray name = EncodeFileName(path);
  struct stat st {};
  // Folders usually carry execute bits too, so access alone would accept them.
  if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::access(name.constData(), X_OK) == 0;
}

bool ReplaceFileContent(const QString& path, const QByteArray& bytes) {
  const QByteArray name = EncodeFileName(path);
  struct stat st {};
  if (name.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // The bits are tested separately because access grants root writing regardless: 0444 & 0222 is 0
  // and is refused, 0644 & 0222 is 0200 and goes on to access.
  if ((st.st_mode & 0222) == 0 || ::access(name.constData(), W_OK) != 0) return false;
  // rename would replace a link itself, so the path is resolved first and the target is what gets
  // replaced. realpath allocates its result with malloc, hence the free deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.constData(), nullptr), &std::free);
  if (!resolved) return false;
  const QByteArray target(resolved.get());
  QByteArray temporary = target + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    // Other failures, such as a full disk, stop here with the file untouched, since the direct way
    // empties it before writing.
    if (errno != EACCES) return false;
    const int direct = ::open(target.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (direct < 0) return false;
    const int e = WriteAllBytes(direct, bytes);
    // close stands first so that the descriptor is released even when the write failed.
    return ::close(direct) == 0 && e == 0;
  }
  (void)::fchmod(fd, st.st_mode & 0777);
  const int e = WriteAllBytes(fd, bytes);
  if (::close(fd) != 0 || e != 0 || ::rename(temporary.constData(), target.constData()) != 0) {
    ::unlink(temporary.constData());
    return false;
  }
  return true;
}

QString CurrentDirectory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? DecodeFileName(QByteArrayView(cwd.get())) : QString();
}

QString CanonicalPath(const QString& path) {
  const QByteArray name = EncodeFileName(path);
  if (name.isEmpty()) return {};
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(name.constData(), nullptr), &std::free);
  return resolved ? DecodeFileName(QByteArrayView(resolved.get())) : QString();
}

QString ProgramFilePath() { return CanonicalPath(QStringLiteral("/proc/self/exe")); }

QString ProgramFolder() {
  const QString program = ProgramFilePath();
  if (program.isEmpty()) return QCoreApplication::applicationDirPath();
  const qsizetype slash = program.lastIndexOf(u'/');
  // "/opt/vt/app" gives "/opt/vt"; for "/app" the slash is at 0 and cutting there would leave an
  // empty text, so the root is returned.
  return slash > 0 ? program.left(slash) : QStringLiteral("/");
}

QString PathFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr ? DecodeFileName(QByteArrayView(value)) : QString();
}

QString LocalPathOfUrl(const QUrl& url) {
  if (!url.isLocalFile()) return {};
  // As toLocalFile: a host other than the empty one is kept as "//host" before the path.
  const QString host = url.host();
  // The fully encoded path is pure ASCII, so toLatin1 loses nothing; "%E9" becomes the byte 0xE9,
  // which decodes to U+DCE9 if it is not part of valid UTF-8.
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  return host.isEmpty() ? DecodeFileName(path) : QStringLiteral("//") + host + DecodeFileName(path);
}

QUrl UrlOfLocalPath(const QString& path) {
  // Valid UTF-8 goes through Qt unchanged, so that such a URL stays what it always was.
  if (!HasUndecodableBytes(path)) return QUrl::fromLocalFile(path);
  QUrl url;
  url.setScheme(QStringLiteral("file"));
  // The bytes that are not UTF-8 stay percent-encoded in the URL, as QUrl keeps any such
  // escape; the rest is encoded as Qt would.
  url.setPath(QString::fromLatin1(EncodeFileName(path).toPercentEncoding("/")), QUrl::StrictMode);
  return url;
}

QString MatchLossyPath(const QString& path) {
  constexpr QChar kReplacement(0xFFFD);
  if (!path.startsWith(u'/') || !path.contains(kReplacement) || StatPath(path).Exists) return path;
  QByteArray folder;
  // Rebuilds the path from the root. folder holds the real bytes of the parts done so far, so a
  // lossy part below another lossy one is looked up in the right folder. Empty parts are skipped,
  // which drops doubled and trailing slashes from the result.
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    QByteArray name = EncodeFileName(part);
    if (part.contains(kReplacement)) {
      DIR* dir = ::opendir(folder.isEmpty() ? "/" : folder.constData());
      if (dir == nullptr) return path;
      int matches = 0;
      while (const dirent* entry = ::readdir(dir)) {
        // As Qt reads a name (QFile::decodeName), so the same bytes give the same text.
        if (QFile::decodeName(entry->d_name) == part) {
          name = entry->d_name;
          ++matches;
        }
      }
      ::closedir(dir);
      // Entries "caf" + 0xE9 and "caf" + 0xE8 both read as "caf" + U+FFFD; with two matches the
      // choice would be a guess, so the whole path is returned unchanged.
      if (matches != 1) return path;
    }
    folder += '/' + name;
  }
  return DecodeFileName(folder);
}

QString SystemErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

}  // namespace vt::core
