#pragma once
// The index of every path in the file list; keeps a file from being listed twice.
// Comparison is exact and case-sensitive, like the file system. Owned by the file list.

#include <QString>
#include <set>

namespace vt::core {

class SortedFilePathList {
 public:
  [[nodiscard]] bool Contains(const QString& path) const;
  // False when the path was already held.
  bool Insert(const QString& path);
  // False when the path was not held.
  bool Remove(const QString& path);
  void Clear();
  [[nodiscard]] int Count() const;

 private:
  std::set<QString> m_paths;
};

}  // namespace vt::core
