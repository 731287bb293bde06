#include "app/batch_conversion.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "conversion/conversion_job.h"

namespace vt::app {

int RunBatchConversion(const std::vector<core::AudioFileItem>& items, const core::Preferences& prefs,
                       core::FrontEnd& frontEnd, core::ProgressObserver& progress,
                       const std::function<void(const QString&)>& openFolder) {
  conversion::RunSettings settings;
  settings.Options = prefs.Conversion;
  settings.TimeStretch = prefs.TimeStretch();
  settings.CommandLineRun = true;
  settings.ProgramDir = QCoreApplication::applicationDirPath();
  settings.SearchPath = qEnvironmentVariable("PATH");
  settings.Jobs = prefs.ConversionJobs;

  conversion::ConversionJob job(items, settings, frontEnd, progress);
  QEventLoop loop;
  QObject::connect(&job, &conversion::ConversionJob::Finished, &loop, [&](conversion::RunOutcome outcome) {
    const QString folder = conversion::FolderToOpen(job.Settings().Options, outcome);
    if (!folder.isEmpty() && openFolder) openFolder(folder);
    loop.quit();
  });
  if (job.Start()) loop.exec();
  return conversion::BatchExitCode(*job.Outcome());
}

}  // namespace vt::app
