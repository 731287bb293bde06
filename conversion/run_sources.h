#pragma once
// Whether a path is one of a run's source files, for a caller that wants to know before the
// run decides: the window offers no Replace for an output that would overwrite its own source.
// Asks the file system (links and hard links count as the file). Any thread.

#include <QString>
#include <QStringList>

namespace vt::conversion {

[[nodiscard]] bool IsSourceOfRun(const QString& path, const QStringList& sourcePaths);

}  // namespace vt::conversion
