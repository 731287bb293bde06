#pragma once
// The preferences store: finds Velotool.ini, loads every value at start-up and writes back
// one group of keys when the user confirms a dialog. GUI thread only.

#include <QString>
#include <QStringList>
#include <optional>

#include "core/conversion_options.h"
#include "core/time_stretch_settings.h"

namespace vt::core {

// The most files converted at once that a setting may ask for.
inline constexpr int kMaxConversionJobs = 1024;

struct Preferences {
  QString IniPath;             // fixed once at start-up
  QString LastAddedDirectory;  // where the Add Directory picker starts
  int SequenceLength = 0;      // time-stretch sequence in ms; 0 = automatic
  int SeekWindow = 0;          // time-stretch seek window in ms; 0 = automatic
  int OverlapLength = kDefaultOverlapLength;  // time-stretch overlap in ms
  core::TimeStretchEngine TimeStretchEngine = core::TimeStretchEngine::Standard;  // stored as 0 or 1
  core::StretchContent StretchContent = core::StretchContent::Music;              // stored as 0 or 1
  ConversionOptions Conversion;
  // How many files a run converts at once: 0 = one per available core, 1 = one at a time.
  // Only read from the file (no dialog sets it), so "-jobs=" holds for one run.
  int ConversionJobs = 0;

  [[nodiscard]] TimeStretchSettings TimeStretch() const {
    return {SequenceLength, SeekWindow, OverlapLength, TimeStretchEngine, StretchContent};
  }

  friend bool operator==(const Preferences&, const Preferences&) = default;
};

// The three places the file may be, first match wins: "Velotool.ini" in currentDir;
// programPath + ".ini" (extension replaced); configHome + "/Brenvik/Velotune Pro/Velotool.ini".
// The per-user folder is created when the third rule applies; with no configHome (and no file
// by the first two rules) there is no file: an empty path.
[[nodiscard]] QString LocatePreferencesFile(const QString& currentDir, const QString& programPath,
                                            const QString& configHome);
// The user's home folder: $HOME when it is an absolute path, else the password database's
// folder of the user when that exists and is not "/"; nullopt when there is none.
[[nodiscard]] std::optional<QString> HomeFolder();
// configHome for LocatePreferencesFile: $XDG_CONFIG_HOME when absolute, else HomeFolder()/.config;
// nullopt when there is neither.
[[nodiscard]] std::optional<QString> UserConfigHome();
// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share
// when HOME is absolute; nullopt otherwise (the file-manager entries are then not written).
[[nodiscard]] std::optional<QString> UserDataHome();

// Reads every key from the file at iniPath; defaults for what is missing or out of range.
[[nodiscard]] Preferences LoadPreferences(const QString& iniPath);

// Each writes its own keys into section "Preferences" and leaves every other line as it was.
// A failure changes nothing and is not reported.
void SaveLastAddedDirectory(const Preferences& prefs);
void SaveTimeStretchPreferences(const Preferences& prefs);
void SaveConversionPreferences(const Preferences& prefs);

// Creates the file holding only FF FE when it does not exist.
void EnsurePreferencesFile(const QString& iniPath);

// Moves folder to (or inserts it at) the head of the list; keeps at most 5 entries.
void PromoteDestFolder(QStringList& destFolders, const QString& folder);

// The delimited text of DestFolders: ";" between entries, double quotes around entries that
// hold ";" or a double quote.
[[nodiscard]] QString EncodeDestFolders(const QStringList& folders);
[[nodiscard]] QStringList DecodeDestFolders(const QString& text);

}  // namespace vt::core
