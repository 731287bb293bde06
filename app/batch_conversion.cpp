#include "app/batch_conversion.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <atomic>

#include "app/stop_signals.h"
#include "conversion/conversion_job.h"
#include "core/file_path.h"
#include "core/file_system.h"

namespace vt::app {
namespace {

// The flag of the batch run under way, for the signals that cancel it whatever the front end.
std::atomic<core::ContinueFlag*> g_runFlag{nullptr};

void CancelRun(int /*signal*/) {
  if (core::ContinueFlag* flag = g_runFlag.load()) flag->store(false);
}

}  // namespace

QString ProgramFolder() {
  // Qt's own answer has U+FFFD for bytes of the folder's name that are not UTF-8.
  const QString program = core::ProgramFilePath();
  if (program.isEmpty()) return QCoreApplication::applicationDirPath();
  const QString folder = core::FolderOfPath(program);
  return folder.size() > 1 ? folder.chopped(1) : folder;
}

int RunBatchConversion(const std::vector<core::AudioFileItem>& items, const core::Preferences& prefs,
                       core::FrontEnd& frontEnd, core::ProgressObserver& progress,
                       const std::function<void(const QString&)>& openFolder) {
  conversion::RunSettings settings;
  settings.Options = prefs.Conversion;
  settings.TimeStretch = prefs.TimeStretch();
  settings.CommandLineRun = true;
  settings.ProgramDir = ProgramFolder();
  settings.SearchPath = core::PathFromEnvironment("PATH");
  settings.Jobs = prefs.ConversionJobs;

  conversion::ConversionJob job(items, settings, frontEnd, progress);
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
