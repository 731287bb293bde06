#include "conversion/run_from_preferences.h"

#include "core/file_system.h"

namespace vt::conversion {

RunSettings RunSettingsFrom(const core::Preferences& prefs, const FrontEndRun& frontEnd) {
  // With their bytes: Qt's applicationDirPath and qEnvironmentVariable put U+FFFD for a byte
  // that is not UTF-8, and the encoders in such a folder were not found.
  return {.Options = prefs.Conversion,
          .TimeStretch = prefs.TimeStretch(),
          .Autonumerate = frontEnd.Autonumerate,
          .CommandLineRun = frontEnd.CommandLineRun,
          .ProgramDir = core::ProgramFolder(),
          .SearchPath = core::PathFromEnvironment("PATH"),
          .Jobs = prefs.ConversionJobs};
}

std::vector<core::AudioFileItem> ListItems(const core::FileList& list) {
  std::vector<core::AudioFileItem> items;
  items.reserve(static_cast<std::size_t>(list.Count()));
  for (int row = 0; row < list.Count(); ++row) items.push_back(list.Item(row));
  return items;
}

}  // namespace vt::conversion
