/*
 * Builds and parses the names of partial files, moves finished ones to their final names and
 * clears up leftovers. PartialFileName and PartialFileOwner are two halves of one format, so a
 * change to one needs the other. TidyOutputFolder relies on the parser to pick out files whose
 * writer is gone, while CommitPartial works on the paths it is given.
 */
#include "conversion/partial_output.h"

#include <QRegularExpression>

#include <cerrno>
#include <csignal>

#include <unistd.h>

#include "core/file_name_bytes.h"
#include "core/file_path.h"
#include "core/file_system.h"

namespace vt::conversion {
namespace {

constexpr qsizetype kNameMax = 255;  // bytes of one name on Linux file systems
const QString kMarker = QStringLiteral(".vtpart-");

// Signal 0 delivers nothing and only tests for the process. Just ESRCH counts as gone: EPERM means
// it exists under another user.
bool ProcessGone(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

}  // namespace

QString PartialFileName(const QString& finalName) {
  const QString suffix = kMarker + core::HostName() + u'-' + QString::number(::getpid());
  const QByteArray suffixBytes = suffix.toUtf8();
  QByteArray name = core::EncodeFileName(finalName);
  // The 1 is the leading dot. With host "box" and pid 4321 the suffix takes 16 bytes, leaving 238
  // for the name.
  const qsizetype room = kNameMax - 1 - suffixBytes.size();
  if (name.size() > room) name.truncate(std::max<qsizetype>(room, 1));
  return u'.' + core::DecodeFileName(name) + suffix;
}

std::optional<PartialOwner> PartialFileOwner(const QString& fileName) {
  if (!fileName.startsWith(u'.')) return std::nullopt;
  // Searching from the end lets the final name contain the marker and the host contain dashes:
  // "a-b-77" gives host "a-b", pid 77.
  const qsizetype marker = fileName.lastIndexOf(kMarker);
  const qsizetype dash = fileName.lastIndexOf(u'-');
  if (marker < 1 || dash <= marker + kMarker.size()) return std::nullopt;
  bool ok = false;
  const qint64 pid = fileName.mid(dash + 1).toLongLong(&ok);
  // The digit test turns away what toLongLong would accept, such as a leading plus sign or space.
  if (!ok || pid <= 0 || !fileName.mid(dash + 1).front().isDigit()) return std::nullopt;
  return PartialOwner{fileName.mid(marker + kMarker.size(), dash - marker - kMarker.size()), pid};
}

namespace {

CommitFailure CommitFailed(CommitStatus status, int error) { return {status, error, core::SystemErrorText(error)}; }

}  // namespace

core::Result<void, CommitFailure> CommitPartial(const QString& partialPath, const QString& finalPath, bool replace) {
  int error = 0;
  if (!core::SyncFile(partialPath, &error)) {
    (void)core::RemoveFile(partialPath);
    return CommitFailed(CommitStatus::Failed, error);
  }
  if (replace) {
    if (core::RenameReplacing(partialPath, finalPath, &error)) return {};
    (void)core::RemoveFile(partialPath);
    return CommitFailed(CommitStatus::CannotReplace, error);
  }
  // The folder is not flushed after the rename: a power cut may then forget the new name, but
  // never leaves a name on a part of a file, and a retry converts the forgotten file again.
  if (core::RenameWithoutReplacing(partialPath, finalPath)) return {};
  // Saved at once, since removing the partial file may change errno.
  error = errno;
  (void)core::RemoveFile(partialPath);
  const core::PathInfo info = core::StatPath(finalPath);
  // A link takes the name even when Exists is false for it.
  if (info.Exists || info.IsSymLink) return CommitFailure{CommitStatus::NameTaken, 0, {}};
  return CommitFailed(CommitStatus::Failed, error);
}

void TidyOutputFolder(const QString& folder) {
  const auto names = core::FolderEntries(folder);
  if (!names) return;
  const QString host = core::HostName();
  const qint64 self = ::getpid();
  // ".a.mp3.replaced2" yields "a.mp3"; the dot option also admits names with line breaks.
  static const QRegularExpression kKeptAside(QStringLiteral("^\\.(.+)\\.replaced\\d*$"),
                                             QRegularExpression::DotMatchesEverythingOption);
  const QString base = core::WithTrailingSlash(folder);
  for (const QString& name : *names) {
    if (const auto owner = PartialFileOwner(name)) {
      // Another machine's process ids say nothing here; a live process may still be writing.
      if (owner->Host == host && owner->Pid != self && ProcessGone(owner->Pid) &&
          core::StatPath(base + name).IsRegularFile)
        (void)core::RemoveFile(base + name);
      continue;
    }
    const QRegularExpressionMatch kept = kKeptAside.match(name);
    if (!kept.hasMatch()) continue;
    const QString original = base + kept.captured(1);
    const core::PathInfo info = core::StatPath(original);
    if (!info.Exists && !info.IsSymLink && core::StatPath(base + name).IsRegularFile)
      (void)core::RenameWithoutReplacing(base + name, original);
  }
}

}  // namespace vt::conversion
