#include "app/batch_conversion.h"

#include <QCoreApplication>

#include "conversion/conversion_run.h"

namespace vt::app {

int RunBatchConversion(const std::vector<core::AudioFileItem>& items, const core::Preferences& prefs,
                       core::FrontEnd& frontEnd) {
  conversion::RunSettings settings;
  settings.Options = prefs.Conversion;
  settings.TimeStretch = {prefs.SequenceLength, prefs.SeekWindow, prefs.OverlapLength};
  settings.CommandLineRun = true;
  settings.ProgramDir = QCoreApplication::applicationDirPath();
  settings.SearchPath = qEnvironmentVariable("PATH");
  conversion::RunState state;
  return conversion::BatchExitCode(conversion::StartConversion(items, settings, state, frontEnd));
}

}  // namespace vt::app
