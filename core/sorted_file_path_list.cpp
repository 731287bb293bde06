/*
 * Membership rests on a std::set, so lookup, insertion and removal take logarithmic time, and
 * inserting a path twice leaves the set as it was.
 */
#include "core/sorted_file_path_list.h"

namespace vt::core {

bool SortedFilePathList::Contains(const QString& path) const { return m_paths.contains(path); }

bool SortedFilePathList::Insert(const QString& path) { return m_paths.insert(path).second; }

bool SortedFilePathList::Remove(const QString& path) { return m_paths.erase(path) > 0; }

void SortedFilePathList::Clear() { m_paths.clear(); }

int SortedFilePathList::Count() const { return static_cast<int>(m_paths.size()); }

}  // namespace vt::core
