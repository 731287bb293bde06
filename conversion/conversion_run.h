#pragma once
// A whole conversion run over the list: the encoder and destination checks, the item loop and
// the end with playlist and outcome. The checks run on the caller's thread; the items on the
// thread of the run, which a ConversionJob makes a worker (conversion/conversion_job.h).
// RunConversion does both on the calling thread.

#include <QString>
#include <optional>
#include <vector>

#include "conversion/item_pipeline.h"
#include "conversion/run_state.h"
#include "core/audio_file_item.h"
#include "core/conversion_options.h"
#include "core/front_end.h"
#include "core/progress_observer.h"

namespace vt::conversion {

struct RunSettings {
  core::ConversionOptions Options;
  TimeStretchSettings TimeStretch;
  bool Autonumerate = false;
  bool CommandLineRun = false;  // report by exit code instead of an information message
  QString ProgramDir;           // where the encoders are looked for first
  QString SearchPath;           // then here (":"-separated, as $PATH)
  // How many items are converted at once: 0 = one per available core, 1 = one at a time.
  int Jobs = 1;
};

enum class RunOutcome {
  EncoderMissing,       // nothing was started
  DestinationUnusable,  // nothing was started
  Done,                 // every item converted or skipped by the overwrite policy
  DoneWithFailures,     // the run ended, but at least one item could not be converted
  Interrupted,          // Cancel during an item or in the overwrite question
};

struct RunCheck {
  std::optional<RunOutcome> Failure;  // EncoderMissing or DestinationUnusable
  QString EncoderPath;                // the encoder found; empty for WAV and the built-in encoder
};

// The checks before a run: the format's encoder and the destination folder, which is created
// with all missing levels. A failure has been shown as an error when this returns.
[[nodiscard]] RunCheck CheckConversion(const RunSettings& settings, core::FrontEnd& frontEnd);

// The run once its checks have passed: the items (at least one) in list order, the progress
// from its opening to its closing value, the playlist. Returns Done, DoneWithFailures or Interrupted. state is
// set afresh, except its ContinueFlag, which the caller sets beforehand, so that a Cancel
// given right after the start is not lost. With more than one item at a time (settings.Jobs),
// frontEnd and progress are called from several threads: give ones that take that (a
// FrontEndRelay, a SerializedFrontEnd).
[[nodiscard]] RunOutcome ConvertItems(const std::vector<core::AudioFileItem>& items, const RunSettings& settings,
                                      const QString& encoderPath, RunState& state, core::FrontEnd& frontEnd,
                                      core::ProgressObserver& progress);

// Checks, items and the outcome message on the calling thread (the encodings of a run of
// several items at once on threads of their own, their calls handed on one at a time).
[[nodiscard]] RunOutcome RunConversion(const std::vector<core::AudioFileItem>& items,
                                       const RunSettings& settings, RunState& state,
                                       core::FrontEnd& frontEnd, core::ProgressObserver& progress);

// The information message that ends a run which began, outside a batch run: "Conversion is
// done!" or "Conversion was interrupted by user.". None for a batch run or a failed check.
[[nodiscard]] std::optional<QString> OutcomeMessage(RunOutcome outcome, bool commandLineRun);

// The folder to open in the file browser once a run has ended: the destination when
// OpenDestFolder is set and the run began (an interrupted one too); empty otherwise.
[[nodiscard]] QString FolderToOpen(const core::ConversionOptions& options, RunOutcome outcome);

// The exit code of a batch run that ended so: 0 done, 1 interrupted, 2 destination unusable,
// 4 encoder missing (nothing started), 5 done with at least one failed item.
[[nodiscard]] int BatchExitCode(RunOutcome outcome);

}  // namespace vt::conversion
