/*
 * Takes a list of audio items through a run in three steps: checks, conversion, closing.
 * CheckConversion settles the encoder path and the destination, and ConvertItems needs both
 * settled before it starts. ConvertItems resets the caller's RunState, picks between the parallel
 * path and a plain loop, and ends either one in FinishConversion, which turns the state's counts
 * into a RunOutcome. RunConversion chains these on one thread and adds the continue flag and the
 * closing message. The small functions at the end map an outcome to a message, a folder or an exit
 * code.
 */
#include "conversion/conversion_run.h"

#include <limits>

#include "conversion/encoder_lookup.h"
#include "conversion/output_naming.h"
#include "conversion/parallel_items.h"
#include "conversion/playlist.h"
#include "conversion/segmented_stream.h"
#include "conversion/progress_reporter.h"
#include "conversion/serialized_front_end.h"
#include "core/file_system.h"
#include "core/message_table.h"

namespace vt::conversion {
namespace {

// Separates runs that reached the items from those stopped by a check; OutcomeMessage and
// FolderToOpen both depend on it.
bool Began(RunOutcome outcome) {
  return outcome == RunOutcome::Done || outcome == RunOutcome::DoneWithFailures || outcome == RunOutcome::Interrupted;
}

// The common end of a run; cancelled when the user interrupted it.
RunOutcome FinishConversion(bool cancelled, const RunSettings& settings, RunState& state,
                            ProgressReporter& progress) {
  progress.Finish();
  progress.Close();
  // Reached after an interruption too, so the entries gathered up to then still get their
  // playlist.
  if (settings.Options.CreatePlaylist && !state.PlaylistEntries.isEmpty())
    (void)WritePlaylist(settings.Options.DestFolders.value(0), state.PlaylistEntries);  // a failure is not reported
  // Interruption outranks failures: with FailedItems at 2 and cancelled true the result is
  // Interrupted, not DoneWithFailures.
  if (cancelled) return RunOutcome::Interrupted;
  return state.FailedItems > 0 ? RunOutcome::DoneWithFailures : RunOutcome::Done;
}

}  // namespace

RunCheck CheckConversion(const RunSettings& settings, core::FrontEnd& frontEnd) {
  const core::ConversionOptions& options = settings.Options;
  RunCheck check;
  if (const QString name = EncoderProgramName(options.OutputFormat); !name.isEmpty()) {
    // The path may stay empty without failing the check: a format that has no missing-encoder
    // message goes on with an empty path.
    check.EncoderPath = FindEncoder(name, settings.ProgramDir, settings.SearchPath);
    // Only a format the program cannot write itself fails without its encoder.
    if (const auto missing = EncoderMissingMessage(options.OutputFormat); missing && check.EncoderPath.isEmpty()) {
      frontEnd.ShowMessage(core::MessageKind::Error, core::Message(*missing));
      check.Failure = RunOutcome::EncoderMissing;
      // Returning here leaves the destination folder uncreated. If the folder is unusable as well,
      // only the encoder error is shown and BatchExitCode gives 4, not 2.
      return check;
    }
  }

  // value(0) yields an empty string for an empty list, which the test below turns into
  // DestinationUnusable.
  const QString destination = options.DestFolders.value(0);
  // Through the file-name mapping: Qt would make a folder named with U+FFFD for bytes that are
  // not UTF-8, beside the one the user named.
  if (destination.isEmpty() || !core::MakePath(destination)) {
    frontEnd.ShowMessage(core::MessageKind::Error,
                         core::Message(core::MessageId::CannotCreateDestination).arg(destination));
    check.Failure = RunOutcome::DestinationUnusable;
  }
  return check;
}

RunOutcome ConvertItems(const std::vector<core::AudioFileItem>& items, const RunSettings& settings,
                        const QString& encoderPath, RunState& state, core::FrontEnd& frontEnd,
                        core::ProgressObserver& observer) {
  const core::ConversionOptions& options = settings.Options;
  state.PlaylistEntries.clear();
  state.TidiedFolders.clear();
  state.SourceIdentities.reset();
  state.FailedItems = 0;
  state.ConvertedItems = 0;
  state.SkippedItems = 0;
  state.CommonSourceDir = options.PreserveDirStruct ? CommonSourceDir(items) : QString();
  ProgressReporter progress(observer);
  progress.Open();
  state.OverwriteMode = options.OverwritingOption;

  // The workers are shared by the items and the pieces of long ones: a single long item
  // still uses them all.
  const int workers = EffectiveJobs(settings.Jobs, std::numeric_limits<std::size_t>::max());
  // The size test comes first, so front() is not called on an empty list.
  const bool longOne = items.size() == 1 && MaySegment(items.front().Duration);
  // With 4 workers, two short items or one long item go parallel, while one short item takes the
  // loop below; with 1 worker everything does.
  if (workers > 1 && (items.size() > 1 || longOne)) {
    const ParallelRun run{.Items = items,
                          .Options = options,
                          .TimeStretch = settings.TimeStretch,
                          .Autonumerate = settings.Autonumerate,
                          .EncoderPath = encoderPath,
                          .Jobs = workers};
    return FinishConversion(ConvertItemsAtOnce(run, state, frontEnd, progress), settings, state, progress);
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    // One at a time: no workers for the pieces of a long item.
    const ItemContext context{.Items = items,
                              .Index = static_cast<int>(i),
                              .Options = options,
                              .TimeStretch = settings.TimeStretch,
                              .Autonumerate = settings.Autonumerate,
                              .EncoderPath = encoderPath,
                              .State = state,
                              .FrontEnd = frontEnd,
                              .Pool = nullptr};
    const ItemOutcome outcome = ConvertItem(context, progress);
    // The items after this one are not started, but the run still passes through FinishConversion,
    // so the progress display is closed.
    if (outcome == ItemOutcome::Interrupted) return FinishConversion(true, settings, state, progress);
    CountItemOutcome(outcome, state);
  }
  return FinishConversion(false, settings, state, progress);
}

RunOutcome RunConversion(const std::vector<core::AudioFileItem>& items, const RunSettings& settings,
                         RunState& state, core::FrontEnd& frontEnd, core::ProgressObserver& progress) {
  const RunCheck check = CheckConversion(settings, frontEnd);
  if (check.Failure) return *check.Failure;
  // Must come before ConvertItems, which leaves this flag as it finds it; true means go on.
  state.ContinueFlag.store(true);
  progress.SetContinueFlag(&state.ContinueFlag);
  // One object stands in for both front end and observer, hence it is passed twice below.
  SerializedFrontEnd serialized(frontEnd, progress);
  const RunOutcome outcome = ConvertItems(items, settings, check.EncoderPath, state, serialized, serialized);
  // The flag belongs to the caller's state, so the observer must not keep a pointer to it past the
  // run.
  progress.SetContinueFlag(nullptr);
  if (const auto text = OutcomeMessage(outcome, settings.CommandLineRun))
    frontEnd.ShowMessage(core::MessageKind::Information, *text);
  return outcome;
}

std::optional<QString> OutcomeMessage(RunOutcome outcome, bool commandLineRun) {
  if (commandLineRun || !Began(outcome)) return std::nullopt;
  return core::Message(outcome == RunOutcome::Interrupted ? core::MessageId::ConversionInterrupted
                                                          : core::MessageId::ConversionDone);
}

QString FolderToOpen(const core::ConversionOptions& options, RunOutcome outcome) {
  if (!options.OpenDestFolder || !Began(outcome)) return {};
  return options.DestFolders.value(0);
}

// There is no default case, so compilers that check enum switches can point out a RunOutcome added
// without a code.
int BatchExitCode(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Interrupted: return 1;
    case RunOutcome::DestinationUnusable: return 2;
    case RunOutcome::EncoderMissing: return 4;
    case RunOutcome::DoneWithFailures: return 5;
    case RunOutcome::Done: return 0;
  }
  return 0;
}

}  // namespace vt::conversion
