#pragma once
// Pure helpers over path texts with "/" as the only delimiter (":" is an ordinary character).

#include <QString>

namespace vt::core {

// The text after the last "/"; the whole text when it holds none.
[[nodiscard]] QString FileNameOfPath(const QString& path);
// The text up to and including the last "/"; empty when it holds none.
[[nodiscard]] QString FolderOfPath(const QString& path);
// The path with one "/" at its end. An empty path stays empty: it names no folder, and must
// never turn into the root folder.
[[nodiscard]] QString WithTrailingSlash(const QString& path);

}  // namespace vt::core
