#pragma once
// The recursive folder walk used wherever a folder is named (command line, hand-over list,
// Add Directory, drops). Runs on the caller's thread and blocks until the walk is over; the
// file list runs it on a thread of its own for the window.

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace vt::core {

// One entry of a folder listing as the walk hands it to its visit callback.
struct FolderEntry {
  QString Name;              // without folder
  bool IsDirectory = false;  // after following a symbolic link
};

// Called for every file entry (not for folders): folder path with a trailing "/", the entry,
// the caller's value and the caller's list. Answers true to go on, false to end the walk.
using ScanVisit =
    std::function<bool(const QString& folder, const FolderEntry& entry, int userValue, QStringList& list)>;

// Walks folder (empty = the current folder). Each folder's matching files come first, then
// its subfolders, depth first; both in name order ignoring case (ties by byte order).
// mask is a wildcard pattern for file names, any letter case; empty and "*.*" match every
// name. Symbolic links are followed, but a folder already on the current path of the walk
// is not entered again. Folders that cannot be listed are skipped silently; files and folders
// whose path is too long for the system (4096 bytes with its end) are skipped and, when tooLong
// is given, appended to it. When stop is given and turns true, the walk ends at its next entry
// (what it collected until then stays in list).
void ScanFolder(const QString& folder, const QString& mask, bool recursive, const ScanVisit& visit,
                int userValue, QStringList& list, QStringList* tooLong = nullptr,
                const std::atomic<bool>* stop = nullptr);

// The visit callback every caller uses: appends folder + name when IsSupportedAudioFile
// accepts the name; always goes on.
[[nodiscard]] ScanVisit SupportedAudioFileCollector(bool wmaSupported);

// ScanFolder(folder, "*.*", recursive, SupportedAudioFileCollector, 0, a fresh list, tooLong, stop).
[[nodiscard]] QStringList ScanForSupportedAudioFiles(const QString& folder, bool wmaSupported,
                                                     QStringList* tooLong = nullptr,
                                                     const std::atomic<bool>* stop = nullptr);

}  // namespace vt::core
