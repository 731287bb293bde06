#pragma once
// The command line of velotool: switches, paths and "@" hand-over list files. Read once at
// start-up on the GUI thread.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/front_end.h"
#include "core/preferences.h"

namespace vt::app {

enum class PathOrigin {
  Parameter,  // made absolute against the current directory
  ListLine,   // exactly as the hand-over list file holds it
};

struct PathEntry {
  QString Text;
  PathOrigin Origin = PathOrigin::Parameter;
  friend bool operator==(const PathEntry&, const PathEntry&) = default;
};

struct CommandLineRequest {
  bool CommandLineRun = false;  // "run": convert at once and report by exit code
  double Tempo = 0;             // tempo change in percent
  double Pitch = 0;             // pitch change in semitones
  double Rate = 0;              // playback-rate change in percent
  std::vector<PathEntry> PathEntries;
  QStringList UnreadableListFiles;  // "@" files that are missing or cannot be read, full paths
};

// Exit codes of the process.
inline constexpr int kExitOk = 0;
inline constexpr int kExitCancelled = 1;
inline constexpr int kExitNoDestination = 2;
inline constexpr int kExitNoDisplay = 3;
inline constexpr int kExitSomeFailed = 5;      // also: a named path was missing or no audio file
inline constexpr int kExitNothingToConvert = 6;  // "-run" with no file in the list, none named in vain

// The index of "--", which ends the switches (every parameter after it is a path), or the
// number of parameters when there is none.
[[nodiscard]] qsizetype EndOfSwitches(const QStringList& parameters);

// Reads every parameter (without the program name) in order. Rejected ones are reported as
// warnings; "output_format=", "output_dir=" and the time-stretch keys write into prefs.
// decimalSeparator is the user's (LocaleDecimalSeparator()).
[[nodiscard]] CommandLineRequest ParseCommandLine(const QStringList& parameters, const QString& currentDir,
                                                  QChar decimalSeparator, core::Preferences& prefs,
                                                  core::FrontEnd& frontEnd);

// The folder hand-over list files are made in: $TMPDIR when it is set and not empty, else /tmp.
[[nodiscard]] QString HandOverTemporaryFolder();

// True for a file the hand-over made: a regular file, not a link, named "VTL" + hexadecimal
// digits + ".TMP", directly in temporaryFolder.
[[nodiscard]] bool IsHandOverListFile(const QString& path, const QString& temporaryFolder);

// The lines of one list file named with "@". It is deleted after reading only when it is a
// hand-over list file (above); any other file is read and kept. A missing or unreadable file
// (or anything that is no regular file) gives nullopt and stays where it is.
[[nodiscard]] std::optional<QStringList> ReadHandOverListFile(const QString& path, const QString& temporaryFolder);

// The lines of a list file's bytes: a byte-order mark selects UTF-8, UTF-16LE or UTF-16BE,
// none means UTF-8 (bytes that are not UTF-8 kept by the file-name mapping); lines end at CR,
// LF or CR LF; a line holding a NUL is left out.
[[nodiscard]] QStringList DecodeHandOverList(const QByteArray& bytes);

// True when a parameter is the "run" switch; the program needs it before parsing.
[[nodiscard]] bool IsRunSwitch(const QString& parameter);

}  // namespace vt::app
