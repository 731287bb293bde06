#pragma once
// The name filters of the Add File(s) dialog, in Qt's filter form. Each filter shows its
// description only; its patterns match the extensions in any letter case. Pure function.

#include <QStringList>

namespace vt::ui {

// "All Supported Formats", one filter per format family, "All Files (*.*)"; the Windows Media
// entry and "*.wma" only when wmaSupported.
[[nodiscard]] QStringList OpenDialogFilters(bool wmaSupported);

// "*.mp3" -> "*.[mM][pP]3": the same pattern for every letter case.
[[nodiscard]] QString AnyCasePattern(const QString& pattern);

}  // namespace vt::ui
