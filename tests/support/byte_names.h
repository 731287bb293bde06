#pragma once
// For tests over file names that are not UTF-8: Qt's file classes name such files otherwise
// (QTemporaryDir's clean-up cannot even remove them), so these list, read and remove them by
// their bytes. Any thread.

#include <QByteArray>
#include <QList>

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <unistd.h>

namespace vt::test {

// The entries of a folder as the system names them, sorted; empty when it cannot be read.
inline QList<QByteArray> FolderEntries(const QByteArray& folder) {
  QList<QByteArray> names;
  DIR* dir = ::opendir(folder.constData());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (name != "." && name != "..") names.append(name);
  }
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The content of the file with these bytes as its name; empty when there is none.
inline QByteArray FileContent(const QByteArray& path) {
  QByteArray bytes;
  const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
  ::close(fd);
  return bytes;
}

// Removes everything below root; root itself stays (its QTemporaryDir removes it).
inline void RemoveBelow(const QByteArray& root) {
  (void)::nftw(
      root.constData(),
      [](const char* path, const struct stat*, int, FTW* ftw) { return ftw->level == 0 ? 0 : ::remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

}  // namespace vt::test
