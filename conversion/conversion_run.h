#pragma once
// A whole conversion run over the list: the encoder and destination checks, the item loop and
// the finish with playlist and outcome. Runs on the calling thread and keeps the front end
// alive by calling its ProcessPendingEvents between blocks.

#include <QString>
#include <vector>

#include "conversion/item_pipeline.h"
#include "conversion/run_state.h"
#include "core/audio_file_item.h"
#include "core/conversion_options.h"
#include "core/front_end.h"

namespace vt::conversion {

struct RunSettings {
  core::ConversionOptions Options;
  TimeStretchSettings TimeStretch;
  bool Autonumerate = false;
  bool CommandLineRun = false;  // report by exit code instead of an information message
  QString ProgramDir;           // where the encoders are looked for first
  QString SearchPath;           // then here (":"-separated, as $PATH)
};

enum class RunOutcome {
  EncoderMissing,       // nothing was started
  DestinationUnusable,  // nothing was started
  Done,                 // every item converted or skipped
  Interrupted,          // Cancel during an item or in the overwrite question
};

// Runs the conversion of items (at least one) and returns how it ended. state is the
// program-wide run state; it is set afresh here.
[[nodiscard]] RunOutcome StartConversion(const std::vector<core::AudioFileItem>& items,
                                         const RunSettings& settings, RunState& state,
                                         core::FrontEnd& frontEnd);

// The exit code of a batch run that ended so: 0, or 1 when interrupted, 2 for the destination.
[[nodiscard]] int BatchExitCode(RunOutcome outcome);

}  // namespace vt::conversion
