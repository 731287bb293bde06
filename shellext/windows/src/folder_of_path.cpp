#include "folder_of_path.h"

namespace vt::winext {

std::wstring FolderOfPath(const std::wstring& path) {
  for (size_t i = path.size(); i-- > 0;) {
    if (path[i] == L'\\') return path.substr(0, i + 1);
    if (path[i] == L':') return path.substr(0, i + 1) + L'\\';
  }
  return path;
}

}  // namespace vt::winext
