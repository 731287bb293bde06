/*
 * Walks a folder tree and hands each file that fits the mask to a callback, which decides what
 * goes into the caller's list. Walk reads a whole folder and closes it before visiting anything,
 * then sorts, visits the files and calls itself for the subfolders, so no directory stays open
 * during callbacks or recursion. A false result travels up through every level and ends the walk,
 * while a skipped folder answers true so that its siblings still get their turn.
 */
#include "core/scan_folder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <climits>

#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/file_name_bytes.h"
#include "core/file_path.h"
#include "core/file_system.h"
#include "core/supported_audio_file.h"

namespace vt::core {
namespace {

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

struct Listed {
  QByteArray Encoded;  // the name's bytes, for ties and for stat()
  FolderEntry Entry;
};

using FolderId = std::pair<dev_t, ino_t>;

// Serves a single ScanFolder call: it keeps references to the caller's callback and list, so it
// must not outlive them.
class Walk {
 public:
  Walk(const QString& mask, bool recursive, const ScanVisit& visit, int userValue, QStringList& list,
       QStringList* tooLong, const std::atomic<bool>* stop)
      : m_recursive(recursive), m_visit(visit), m_userValue(userValue), m_list(list), m_tooLong(tooLong),
        m_stop(stop) {
    // "*.*" needs its own test: as a wildcard it would demand a dot and leave out a name such as
    // "README".
    if (!mask.isEmpty() && mask != QLatin1String("*.*") && mask != QLatin1String("*")) {
      m_mask = QRegularExpression(
          QRegularExpression::wildcardToRegularExpression(mask),
          QRegularExpression::CaseInsensitiveOption);
    }
  }

  // Returns false when the visit callback ended the walk.
  bool Folder(const QString& folder) {
    if (Stopped()) return false;
    const QByteArray encoded = EncodeFileName(folder);
    // PATH_MAX counts the terminating zero, so a path of exactly PATH_MAX bytes is already one too
    // long.
    if (encoded.size() >= PATH_MAX) return TooLong(folder);
    struct stat st {};
    if (stat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return true;
    // Device and inode name the folder itself, whichever links led to it.
    const FolderId id{st.st_dev, st.st_ino};
    // A link back to a folder of the current path would make the walk endless.
    if (std::find(m_path.begin(), m_path.end(), id) != m_path.end()) return true;

    std::vector<Listed> entries;
    if (!List(encoded, entries)) return true;
    // List also answers true when it was stopped halfway, with entries that are incomplete and
    // unsorted.
    if (Stopped()) return false;

    for (const Listed& e : entries) {
      if (Stopped()) return false;
      if (e.Entry.IsDirectory || !Matches(e.Entry.Name)) continue;
      // The system takes no longer path: such a file cannot be opened, and says so.
      if (encoded.size() + e.Encoded.size() >= PATH_MAX) {
        // Only what the caller would have taken.
        QStringList taken;
        // The callback fills a scratch list here, so the path goes to the too-long list instead of
        // the caller's results.
        const bool goOn = m_visit(folder, e.Entry, m_userValue, taken);
        if (!taken.isEmpty()) TooLong(folder + e.Entry.Name);
        if (!goOn) return false;
        continue;
      }
      if (!m_visit(folder, e.Entry, m_userValue, m_list)) return false;
    }
    if (!m_recursive) return true;
    // Holds only the folders above the one being entered, so a folder reached through two sibling
    // links is walked twice.
    m_path.push_back(id);
    for (const Listed& e : entries) {
      if (!e.Entry.IsDirectory) continue;
      if (!Folder(folder + e.Entry.Name + QLatin1Char('/'))) return false;
    }
    m_path.pop_back();
    return true;
  }

 private:
  // A slow folder (a network share) is left between two entries when the walk is stopped.
  bool List(const QByteArray& folder, std::vector<Listed>& out) const {
    const DirPtr dir(opendir(folder.constData()));
    if (!dir) return false;
    while (const dirent* d = readdir(dir.get())) {
      if (Stopped()) return true;
      const QByteArray name(d->d_name);
      if (name == "." || name == "..") continue;
      bool isDir = d->d_type == DT_DIR;
      // Links must be followed, and some file systems don't report a type. When stat() fails, as
      // for a dangling link, the entry counts as a file.
      if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
        struct stat st {};
        const QByteArray full = folder + name;
        isDir = stat(full.constData(), &st) == 0 && S_ISDIR(st.st_mode);
      }
      out.push_back({name, {DecodeFileName(name), isDir}});
    }
    // Ties go by bytes, so "A.wav" (0x41) comes before "a.wav" (0x61) and the order doesn't depend
    // on readdir().
    std::sort(out.begin(), out.end(), [](const Listed& a, const Listed& b) {
      const int c = QString::compare(a.Entry.Name, b.Entry.Name, Qt::CaseInsensitive);
      return c != 0 ? c < 0 : a.Encoded < b.Encoded;
    });
    return true;
  }

  // Always true, so that Folder can return it directly as "skipped, go on".
  bool TooLong(const QString& path) {
    if (m_tooLong != nullptr) m_tooLong->append(path);
    return true;
  }

  // Relaxed order is enough because the flag announces no other data.
  bool Stopped() const { return m_stop != nullptr && m_stop->load(std::memory_order_relaxed); }

  bool Matches(const QString& name) const { return !m_mask || m_mask->match(name).hasMatch(); }

  bool m_recursive;
  const ScanVisit& m_visit;
  int m_userValue;
  QStringList& m_list;
  QStringList* m_tooLong;
  const std::atomic<bool>* m_stop;  // nullptr: never stopped
  std::optional<QRegularExpression> m_mask;  // none = every name
  std::vector<FolderId> m_path;
};

}  // namespace

void ScanFolder(const QString& folder, const QString& mask, bool recursive, const ScanVisit& visit,
                int userValue, QStringList& list, QStringList* tooLong, const std::atomic<bool>* stop) {
  // Names are appended straight to the folder, so the trailing slash must be there from the start.
  const QString start = WithTrailingSlash(folder.isEmpty() ? CurrentDirectory() : folder);
  Walk(mask, recursive, visit, userValue, list, tooLong, stop).Folder(start);
}

ScanVisit SupportedAudioFileCollector(bool wmaSupported) {
  return [wmaSupported](const QString& folder, const FolderEntry& entry, int, QStringList& list) {
    if (IsSupportedAudioFile(entry.Name, wmaSupported)) list.append(folder + entry.Name);
    return true;
  };
}

QStringList ScanForSupportedAudioFiles(const QString& folder, bool wmaSupported, QStringList* tooLong,
                                       const std::atomic<bool>* stop) {
  QStringList found;
  ScanFolder(folder, QStringLiteral("*.*"), true, SupportedAudioFileCollector(wmaSupported), 0, found, tooLong,
             stop);
  return found;
}

}  // namespace vt::core
