#include "shellext/hand_over_list.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::shellext {

namespace {

constexpr int kNumberCount = 0xFFFF;  // the names VTL1.TMP to VTLFFFF.TMP

QString SystemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes all of data, going on after interruptions and short writes; false with errno set.
bool WriteAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

QByteArray HandOverListBytes(const QStringList& paths) {
  QByteArray bytes;
  bytes.append('\xFF').append('\xFE');
  auto appendUnit = [&bytes](char16_t unit) {
    bytes.append(static_cast<char>(unit & 0xFF)).append(static_cast<char>(unit >> 8));
  };
  for (const QString& path : paths) {
    for (const QChar c : path) appendUnit(c.unicode());
    appendUnit(u'\r');
    appendUnit(u'\n');
  }
  return bytes;
}

QByteArray AbsoluteHandOverPath(const QByteArray& path, const QByteArray& currentFolder) {
  if (path.startsWith('/')) return path;
  QByteArray absolute = currentFolder;
  while (absolute.endsWith('/')) absolute.chop(1);
  for (const QByteArray& part : path.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    absolute.append('/').append(part);
  }
  return absolute.isEmpty() ? QByteArray("/") : absolute;
}

QString HandOverListName(std::uint16_t number) {
  return QStringLiteral("VTL") + QString::number(number, 16).toUpper() + QStringLiteral(".TMP");
}

QString TemporaryFolder() {
  const QString fromEnv = qEnvironmentVariable("TMPDIR");
  return QDir::cleanPath(QDir::current().absoluteFilePath(
      fromEnv.isEmpty() ? QStringLiteral("/tmp") : fromEnv));
}

HandOverResult WriteHandOverListFile(const QStringList& paths, const QString& folder,
                                     std::uint16_t firstNumber) {
  HandOverResult result;
  const QDir dir(QDir::current().absoluteFilePath(folder));
  int number = firstNumber == 0 ? 1 : firstNumber;
  int fd = -1;
  QString path;
  int lastError = EEXIST;
  for (int tried = 0; tried < kNumberCount; ++tried) {
    path = dir.filePath(HandOverListName(static_cast<std::uint16_t>(number)));
    // O_EXCL with O_CREAT fails on any existing name, a dangling or planted link included,
    // so nothing outside this new file can be written through the list.
    fd = ::open(QFile::encodeName(path).constData(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) break;
    lastError = errno;
    if (lastError != EEXIST) break;
    number = number == kNumberCount ? 1 : number + 1;
  }
  if (fd < 0) {
    result.Reason = SystemError(lastError);
    return result;
  }
  result.Path = path;
  // The mode given to open() is narrowed by the umask only, never widened; fix it exactly.
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  if (WriteAll(fd, HandOverListBytes(paths))) {
    result.Status = HandOverStatus::Written;
  } else {
    // A cut-off list could name a different file; an empty one names none.
    result.Reason = SystemError(errno);
    result.Status = HandOverStatus::NotWritten;
    if (::ftruncate(fd, 0) != 0) {
      // Nothing more can be done; velotool reads what is there.
    }
  }
  ::close(fd);
  return result;
}

HandOverResult WriteHandOverListFile(const QStringList& paths, const QString& folder) {
  const auto first = static_cast<std::uint16_t>(QRandomGenerator::global()->bounded(1, kNumberCount + 1));
  return WriteHandOverListFile(paths, folder, first);
}

}  // namespace vt::shellext
