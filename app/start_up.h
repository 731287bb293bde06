#pragma once
// The start-up sequence of the program: engine start-up, the command line, the named files
// into the list with their speed values, and the batch run. Runs once, on the GUI thread,
// before the main window is first shown. The window's own steps come in as hooks so that the
// same sequence serves the window, the terminal and the tests.

#include <QChar>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

#include "app/command_line.h"
#include "core/file_list.h"
#include "core/front_end.h"
#include "core/preferences.h"
#include "core/result.h"

namespace vt::app {

// What a started engine tells the rest of the start-up.
struct EngineFacts {
  bool WmaSupported = true;  // Windows Media files are decodable
};

// On failure the reason is the message shown with the title "Error".
using EngineStartResult = core::Result<EngineFacts>;

// Each hook may be empty; the sequence calls them in this order.
struct StartUpSteps {
  // Starts the audio engine; a failure ends the program before anything else runs.
  std::function<EngineStartResult()> StartEngine;
  // The window's helpers before the command line is read: the list view over the model, the
  // icon cache, the open dialog's filter (it needs wmaSupported), the count text.
  std::function<void(bool wmaSupported)> PrepareWindow;
  // After the command line: drop acceptance, then the shell-extension toggle.
  std::function<void()> AcceptDrops;
  std::function<void()> InitShellExtensionToggle;
  // The batch run over the list; returns the process's exit code. Called only with "run"
  // and at least one listed file.
  std::function<int()> StartConversion;
};

struct StartUpContext {
  QStringList Parameters;  // the command line without the program name
  QString CurrentDir;
  QChar DecimalSeparator = QLatin1Char('.');
  core::Preferences* Prefs = nullptr;
  core::FrontEnd* Front = nullptr;
  core::FileList* List = nullptr;
};

struct StartUpOutcome {
  bool ShowWindow = false;  // false: the program ends at once with ExitCode
  int ExitCode = kExitOk;
  bool EngineStarted = false;
  bool WmaSupported = true;
  bool CommandLineRun = false;  // for the rest of the process's life
};

[[nodiscard]] StartUpOutcome RunStartUp(const StartUpContext& context, const StartUpSteps& steps);

// Resolves the request's path entries into files: a folder gives its supported files (all
// subfolders), an existing file is taken whatever its extension, anything else goes
// into missing (a folder that cannot be read too). A relative list line is looked up, and
// listed, against currentDir. A path too long for the system (named, or met in a folder) is no
// file it can open: it goes into tooLong. Once stop turns true the walk ends early, its result
// unused.
[[nodiscard]] QStringList ResolveCommandLinePaths(const std::vector<PathEntry>& entries, const QString& currentDir,
                                                  bool wmaSupported, QStringList* tooLong = nullptr,
                                                  QStringList* missing = nullptr,
                                                  const std::atomic<bool>* stop = nullptr);

// Adds the resolved files to the list (its reports go to the list's front end), then the
// request's speed values when the collection was not empty. Paths too long for the system, and
// paths (list files too) that are missing or cannot be read, are named in one warning each on
// frontEnd. Returns how many named paths reached no list entry for one of these reasons or
// because they are no audio file the program reads.
int ApplyCommandLine(const CommandLineRequest& request, core::FileList& list, const QString& currentDir,
                     bool wmaSupported, core::FrontEnd* frontEnd = nullptr);

// A later start's command line, handed to the open window: read at once, its paths walked
// later, off the GUI thread, by WalkHandOver.
struct HandOverRequest : CommandLineRequest {
  QString CurrentDir;
  bool WmaSupported = true;
  // What the walk found: written by WalkHandOver, read once it has ended.
  QStringList Files;
  QStringList TooLong;
  QStringList Missing;
};

// Reads the command line as at a start (its warnings on frontEnd; the format, folder and
// time-stretch switches go into prefs), its paths to be walked against the folder it was
// started in.
[[nodiscard]] HandOverRequest ReadHandOver(const QStringList& parameters, const QString& currentDir,
                                           QChar decimalSeparator, core::Preferences& prefs,
                                           core::FrontEnd& frontEnd, bool wmaSupported);

// Resolves the request's paths as a start does, into its Files, TooLong and Missing; returns
// Files. Runs on any thread.
QStringList WalkHandOver(HandOverRequest& request, const std::atomic<bool>* stop = nullptr);

// The walk's warnings, as a start gives them: the paths too long, then those missing.
void ReportHandOverWalk(const HandOverRequest& request, core::FrontEnd& frontEnd);

// Once the handed-over files are in: as at a start, when any of the three values differs from
// 0, all three go into the entries of those files (also of those that were listed already).
void ApplyHandOverSpeeds(const HandOverRequest& request, core::FileList& list);

// The three steps of a hand-over for the list's background add (FileList::AddFoundAsync): the
// walk on the scan thread, its warnings on frontEnd once it has ended, the speeds once the
// files are in. Each shares the request; list and frontEnd must outlive them. All three are
// empty when the request names no path.
struct HandOverAdd {
  core::FileList::PathSearch Walk;
  std::function<void()> WhenWalked;
  std::function<void()> WhenIn;
};
[[nodiscard]] HandOverAdd PrepareHandOverAdd(HandOverRequest request, core::FileList& list,
                                             core::FrontEnd& frontEnd);

// When any of the three values differs from 0, all three go into every item of the list.
void ApplyCommandLineSpeeds(const CommandLineRequest& request, core::FileList& list);

}  // namespace vt::app
