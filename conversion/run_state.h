#pragma once
// The state of one conversion run, valid from its start to its end and set afresh by the next.
// Owned by whoever runs it (a ConversionJob, or a test); written by the thread of the run,
// except ContinueFlag, which any thread may clear.

#include <QSet>
#include <QString>
#include <optional>
#include <set>
#include <QStringList>

#include "core/conversion_options.h"
#include "core/file_system.h"
#include "core/front_end.h"

namespace vt::conversion {

struct RunState {
  core::ContinueFlag ContinueFlag{true};
  core::OverwriteMode OverwriteMode = core::OverwriteMode::Ask;  // an "all" answer changes it
  QString CommonSourceDir;     // with a trailing "/", or empty; only with PreserveDirStruct
  QStringList PlaylistEntries;  // one per converted item, in order
  int FailedItems = 0;          // items that could not be converted (not skipped by the policy)
  int ConvertedItems = 0;       // items whose output was written
  int SkippedItems = 0;         // items left out by the overwrite policy
  QSet<QString> TidiedFolders;  // output folders cleared of what ended runs left (TidyOutputFolder)
  // The identities of the run's source files, read at the first Replace: a replace then costs
  // one look at the output, not one at every source.
  std::optional<std::set<core::FileIdentity>> SourceIdentities;
};

}  // namespace vt::conversion
