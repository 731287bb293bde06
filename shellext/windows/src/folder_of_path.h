// The folder part of a module path, where Velotool.exe is looked for.
#pragma once

#include <string>

namespace vt::winext {

// Up to and including the last backslash; when a drive colon comes first (scanning from
// the end), the path up to the colon followed by a backslash; with neither, the whole path.
std::wstring FolderOfPath(const std::wstring& path);

}  // namespace vt::winext
