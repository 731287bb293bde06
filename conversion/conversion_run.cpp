#include "conversion/conversion_run.h"

#include <QDir>

#include "conversion/encoder_lookup.h"
#include "conversion/output_naming.h"
#include "conversion/playlist.h"
#include "core/message_table.h"

namespace vt::conversion {
namespace {

// The common end of a run; cancelled when the user interrupted it.
RunOutcome FinishConversion(bool cancelled, const RunSettings& settings, RunState& state,
                            core::FrontEnd& frontEnd) {
  frontEnd.SetProgressBars(100, 100);
  frontEnd.SetTaskbarProgress(100);
  frontEnd.ProcessPendingEvents();
  frontEnd.HoldFinalProgress();
  if (!settings.CommandLineRun) frontEnd.BringToForeground();
  frontEnd.EndTaskbarProgress();
  frontEnd.CloseProgress();
  frontEnd.EnableDisableListControls(true);

  const QString destination = settings.Options.DestFolders.value(0);
  if (settings.Options.CreatePlaylist && !state.PlaylistEntries.isEmpty())
    (void)WritePlaylist(destination, state.PlaylistEntries);  // a failure is not reported
  if (settings.Options.OpenDestFolder) frontEnd.OpenFolder(destination);

  if (!settings.CommandLineRun)
    frontEnd.ShowMessage(core::MessageKind::Information,
                         core::Message(cancelled ? core::MessageId::ConversionInterrupted
                                                 : core::MessageId::ConversionDone));
  return cancelled ? RunOutcome::Interrupted : RunOutcome::Done;
}

}  // namespace

RunOutcome StartConversion(const std::vector<core::AudioFileItem>& items, const RunSettings& settings,
                           RunState& state, core::FrontEnd& frontEnd) {
  const core::ConversionOptions& options = settings.Options;

  QString encoderPath;
  if (const auto missing = EncoderMissingMessage(options.OutputFormat)) {
    encoderPath = FindEncoder(EncoderProgramName(options.OutputFormat), settings.ProgramDir,
                              settings.SearchPath);
    if (encoderPath.isEmpty()) {
      frontEnd.ShowMessage(core::MessageKind::Error, core::Message(*missing));
      return RunOutcome::EncoderMissing;
    }
  }

  const QString destination = options.DestFolders.value(0);
  if (destination.isEmpty() || !QDir().mkpath(destination)) {
    frontEnd.ShowMessage(core::MessageKind::Error,
                         core::Message(core::MessageId::CannotCreateDestination).arg(destination));
    return RunOutcome::DestinationUnusable;
  }

  frontEnd.StopPreview();
  state.PlaylistEntries.clear();
  state.CommonSourceDir = options.PreserveDirStruct ? CommonSourceDir(items) : QString();
  frontEnd.EnableDisableListControls(false);
  state.ContinueFlag.store(true);
  frontEnd.ShowProgress(state.ContinueFlag);
  frontEnd.StartTaskbarProgress();
  state.OverwriteMode = options.OverwritingOption;

  for (std::size_t i = 0; i < items.size(); ++i) {
    const ItemContext context{items,        static_cast<int>(i), options, settings.TimeStretch,
                              settings.Autonumerate, encoderPath, state, frontEnd};
    if (ConvertItem(context) == ItemOutcome::Interrupted)
      return FinishConversion(true, settings, state, frontEnd);
  }
  return FinishConversion(false, settings, state, frontEnd);
}

int BatchExitCode(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Interrupted: return 1;
    case RunOutcome::DestinationUnusable: return 2;
    case RunOutcome::EncoderMissing:
    case RunOutcome::Done: return 0;
  }
  return 0;
}

}  // namespace vt::conversion
