#pragma once
// The hidden file an item's output is written into, beside its final name, until it is
// complete: so that a file under its final name is always a whole conversion, whatever ends
// the run (a cancel, a failed encoder, a kill, a power cut). Any thread.

#include <QString>
#include <optional>

#include "core/result.h"

namespace vt::conversion {

// ".NAME.vtpart-HOST-PID": hidden, ours, and naming the process that writes it (and its
// machine, for folders shared between machines). NAME is shortened when the whole would pass
// the system's 255 bytes for one name.
[[nodiscard]] QString PartialFileName(const QString& finalName);

struct PartialOwner {
  QString Host;
  qint64 Pid = 0;
};

// The writer of a file that PartialFileName made; nullopt for any other name.
[[nodiscard]] std::optional<PartialOwner> PartialFileOwner(const QString& fileName);

enum class CommitStatus {
  NameTaken,      // without replace: a file of the final name appeared meanwhile; it is kept
  CannotReplace,  // replace: the existing file could not be replaced; it is kept
  Failed,         // flushing or renaming failed; Error says why
};

struct CommitFailure {
  CommitStatus Status = CommitStatus::Failed;
  int Error = 0;   // errno, for Failed and CannotReplace
  QString Reason;  // the system's text for Error; empty for NameTaken
};

// Makes a finished partial file the output: its content flushed to the disk, then renamed to finalPath,
// over an existing file only with replace. Ok once the output is complete under its final name.
// The partial file is gone afterwards, whatever the result.
[[nodiscard]] core::Result<void, CommitFailure> CommitPartial(const QString& partialPath, const QString& finalPath,
                                                              bool replace);

// Tidies an output folder before a run writes into it: partial files of ours (this machine)
// whose process has ended are removed, and an old output that an earlier version kept aside as
// ".NAME.replaced" (or ".NAME.replacedN") goes back to NAME when NAME is missing. Nothing
// else is touched.
void TidyOutputFolder(const QString& folder);

}  // namespace vt::conversion
