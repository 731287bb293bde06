#pragma once
// The state of one conversion run, valid from its start to its end and set afresh by the next.
// Owned by whoever runs it (a ConversionJob, or a test); written by the thread of the run,
// except ContinueFlag, which any thread may clear.

#include <QString>
#include <QStringList>

#include "core/front_end.h"

namespace vt::conversion {

struct RunState {
  core::ContinueFlag ContinueFlag{true};
  int OverwriteMode = 0;       // 0 ask, 1 skip all, 2 replace all, 3 rename all
  QString CommonSourceDir;     // with a trailing "/", or empty; only with PreserveDirStruct
  QStringList PlaylistEntries;  // one per converted item, in order
};

}  // namespace vt::conversion
