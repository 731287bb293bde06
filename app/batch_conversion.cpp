#include "app/batch_conversion.h"

#include <QEventLoop>
#include <atomic>

#include "app/stop_signals.h"
#include "conversion/conversion_job.h"
#include "conversion/run_from_preferences.h"

namespace vt::app {
namespace {

// The flag of the batch run under way, for the signals that cancel it whatever the front end.
std::atomic<core::ContinueFlag*> g_runFlag{nullptr};

void CancelRun(int /*signal*/) {
  if (core::ContinueFlag* flag = g_runFlag.load()) flag->store(false);
}

}  // namespace

int RunBatchConversion(std::vector<core::AudioFileItem> items, const core::Preferences& prefs,
                       core::FrontEnd& frontEnd, core::ProgressObserver& progress,
                       const std::function<void(const QString&)>& openFolder) {
  conversion::ConversionJob job(std::move(items), conversion::RunSettingsFrom(prefs, {.CommandLineRun = true}), frontEnd,
                               progress);
  // With a window as the front end too: a TERM or HUP ends the run as its Cancel does.
  g_runFlag.store(&job.CancelFlag());
  const StopSignalHandlers handlers(CancelRun);
  QEventLoop loop;
  QObject::connect(&job, &conversion::ConversionJob::Finished, &loop, [&](conversion::RunOutcome outcome) {
    const QString folder = conversion::FolderToOpen(job.Settings().Options, outcome);
    if (!folder.isEmpty() && openFolder) openFolder(folder);
    loop.quit();
  });
  if (job.Start()) loop.exec();
  g_runFlag.store(nullptr);
  return conversion::BatchExitCode(*job.Outcome());
}

}  // namespace vt::app
