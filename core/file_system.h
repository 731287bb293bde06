#pragma once
// The program's file-system calls on paths held as text. Each path reaches the system as the
// bytes of EncodeFileName, so that a name that is not UTF-8 names the same file it was read
// from; Qt's own file classes would turn such bytes into "?". Any thread.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>
#include <utility>

#include "core/result.h"

namespace vt::core {

struct PathInfo {
  bool Exists = false;         // after following links
  bool IsDirectory = false;    // after following links
  bool IsRegularFile = false;  // after following links
  bool IsSymLink = false;      // the path itself is a link, a dangling one too
  qint64 Size = 0;             // bytes, of a regular file
  qint64 ModifiedNs = 0;       // last modification, ns since the epoch (after following links)
  int Error = 0;               // errno when it does not exist (ENOENT, ENAMETOOLONG, EACCES...)
};

[[nodiscard]] PathInfo StatPath(const QString& path);

// Creates the folder with every missing level; true when it is a folder afterwards. error
// receives errno of a failure.
[[nodiscard]] bool MakePath(const QString& path, int* error = nullptr);

// Removes a file (or a link, not what it points to).
[[nodiscard]] bool RemoveFile(const QString& path);

// Renames within one file system without replacing anything: false when to exists.
[[nodiscard]] bool RenameWithoutReplacing(const QString& from, const QString& to);

// Renames from over to, replacing a file (or a link) of that name in one step; error receives
// errno of a failure.
[[nodiscard]] bool RenameReplacing(const QString& from, const QString& to, int* error = nullptr);

// Flushes a file's content to the disk; error receives errno of a failure.
[[nodiscard]] bool SyncFile(const QString& path, int* error = nullptr);

// True when the folder can be opened for listing (without reading its entries).
[[nodiscard]] bool CanListFolder(const QString& folder);

// The names in a folder (without "." and ".."), each through the mapping; nullopt when the
// folder cannot be read.
[[nodiscard]] std::optional<QStringList> FolderEntries(const QString& folder);

// This machine's name, as the system gives it; "localhost" when it gives none.
[[nodiscard]] QString HostName();

// What tells one file from another: its device and inode (links followed, so a link and a hard
// link share the identity of the file they name).
using FileIdentity = std::pair<quint64, quint64>;

// The identity of the file path names; nullopt when there is none.
[[nodiscard]] std::optional<FileIdentity> IdentityOf(const QString& path);

// True when both paths name the same file (links followed, hard links count as the same).
[[nodiscard]] bool SameFile(const QString& a, const QString& b);

// Opens file on path with mode (ReadOnly, or WriteOnly with Truncate, Append or NewOnly); a
// failure carries the system's reason.
[[nodiscard]] Result<void> OpenFile(QFile& file, const QString& path, QIODevice::OpenMode mode);

// The whole content of a regular file of at most maxBytes; false when it cannot be read.
[[nodiscard]] bool ReadWholeFile(const QString& path, qint64 maxBytes, QByteArray& bytes);

// Writes bytes to path through a temporary file in the same folder that then replaces it, so
// that a reader never sees half a file; a failure carries the system's reason.
[[nodiscard]] Result<void> WriteFileReplacing(const QString& path, const QByteArray& bytes);

// True when path is a regular file (after following links) that this process may execute.
[[nodiscard]] bool IsExecutableFile(const QString& path);

// Gives an existing regular file new content as an editor saves one: through a temporary file
// in the same folder renamed over it, with the file's permissions (through a link, what it
// names gets the content and the link stays), or straight into the file where the folder takes
// no new file. false when path names no regular file or one without write permission (for
// root too: no write bit means read-only), or when writing fails.
[[nodiscard]] bool ReplaceFileContent(const QString& path, const QByteArray& bytes);

// The process's current folder, or empty when it cannot be read.
[[nodiscard]] QString CurrentDirectory();

// The path with every link and "." or ".." resolved; empty when it does not exist.
[[nodiscard]] QString CanonicalPath(const QString& path);

// The running program's own file with every link resolved; empty when the system does not say.
[[nodiscard]] QString ProgramFilePath();

// The folder of ProgramFilePath without a "/" at its end (Qt's applicationDirPath when the
// system does not say); the folder's bytes kept, unlike applicationDirPath.
[[nodiscard]] QString ProgramFolder();

// The value of an environment variable that holds a path or a ":"-separated list of them
// (HOME, PATH, XDG_CONFIG_HOME...), its bytes through the mapping; empty when it is not set.
[[nodiscard]] QString PathFromEnvironment(const char* variable);

// The local path a file URL names, its percent-encoded bytes through the mapping (QUrl's
// toLocalFile reads them as UTF-8 and puts U+FFFD for a Latin-1 byte); empty for other URLs.
[[nodiscard]] QString LocalPathOfUrl(const QUrl& url);

// The file URL of a local path with the path's own bytes percent-encoded (for valid UTF-8 the
// same URL as QUrl::fromLocalFile).
[[nodiscard]] QUrl UrlOfLocalPath(const QString& path);

// The existing path whose names Qt's own listing read as path: Qt puts U+FFFD for the bytes of
// a name that are not UTF-8, so what its file dialog gives back names no file. Each such name is
// matched against its folder's entries; path itself when it holds no U+FFFD, exists, or a name
// matches no entry or more than one.
[[nodiscard]] QString MatchLossyPath(const QString& path);

// The system's text for an errno value ("No space left on device").
[[nodiscard]] QString SystemErrorText(int error);

}  // namespace vt::core
