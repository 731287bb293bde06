#pragma once
// Starts a program that outlives its starter: no shell, a new session, standard input from
// /dev/null, no other inherited descriptors beyond standard output and error, not a child of
// the caller. Returns once the program image has been loaded.

#include <QString>
#include <QStringList>

#include "core/result.h"

namespace vt::shellext {

// program is an absolute path; arguments go to it unchanged, one argv entry each. The reason is
// the system's when the program could not be started.
[[nodiscard]] core::Result<void> StartDetached(const QString& program, const QStringList& arguments);

}  // namespace vt::shellext
