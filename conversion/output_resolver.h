#pragma once
// Settles where one item's output goes: creates its folder, picks the name and handles an
// existing file by the run's overwrite mode, asking the front end in Ask mode. Run thread.

#include <QString>
#include <vector>

#include "conversion/run_state.h"
#include "core/audio_file_item.h"
#include "core/conversion_options.h"
#include "core/front_end.h"

namespace vt::conversion {

struct ResolvedOutput {
  enum class Verdict { Go, Skip, Stop };
  Verdict Outcome = Verdict::Skip;
  QString Folder;  // ends in "/"
  QString Name;    // file name without folder
  // Replace: an existing file of the name is replaced once the new output is complete; until
  // then it stays as it was.
  bool ReplaceExisting = false;
};

// The output paths given to items that are still being written, when several items are
// converted at once. Called on the thread that decides the outputs.
class OutputClaims {
 public:
  virtual ~OutputClaims() = default;
  [[nodiscard]] virtual bool Taken(const QString& path) const = 0;
  // Returns once no running item holds path any more (its file is complete, or was removed).
  virtual void WaitUntilReleased(const QString& path) = 0;
};

// items is the whole list: no file that is a source of the run is ever replaced. With claims,
// a path held by a running item counts as existing: a free name passes it by, and any other
// handling first waits for that item, so that it meets the finished file as one item after
// the other would.
[[nodiscard]] ResolvedOutput ResolveOutput(const core::AudioFileItem& item,
                                           const std::vector<core::AudioFileItem>& items,
                                           const core::ConversionOptions& options, RunState& state,
                                           core::FrontEnd& frontEnd, OutputClaims* claims = nullptr);

}  // namespace vt::conversion
