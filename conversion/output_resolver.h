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
};

// items is the whole list: no file that is a source of the run is ever replaced.
[[nodiscard]] ResolvedOutput ResolveOutput(const core::AudioFileItem& item,
                                           const std::vector<core::AudioFileItem>& items,
                                           const core::ConversionOptions& options, RunState& state,
                                           core::FrontEnd& frontEnd);

}  // namespace vt::conversion
