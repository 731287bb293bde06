#include "app/start_up.h"

#include <QDir>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "core/file_name_bytes.h"
#include "core/file_system.h"
#include "core/message_table.h"
#include "core/scan_folder.h"

namespace vt::app {
namespace {

// The system says "too long" both for a path over PATH_MAX and for one name in it over NAME_MAX;
// the message names the limit that was hit.
bool HoldsOverlongName(const QString& path) {
  const QList<QByteArray> names = core::EncodeFileName(path).split('/');
  return std::any_of(names.begin(), names.end(), [](const QByteArray& name) { return name.size() > NAME_MAX; });
}

// One warning naming the paths, a line each; none for no path.
void WarnAboutPaths(core::FrontEnd& frontEnd, core::MessageId id, const QStringList& paths) {
  if (paths.isEmpty()) return;
  QString lines;
  for (const QString& path : paths) lines += path + QStringLiteral("\r\n");
  frontEnd.ShowMessage(core::MessageKind::Warning, core::Message(id).arg(lines));
}

void ReportTooLong(const QStringList& paths, core::FrontEnd& frontEnd) {
  QStringList longPaths;
  QStringList longNames;
  for (const QString& path : paths) (HoldsOverlongName(path) ? longNames : longPaths).append(path);
  WarnAboutPaths(frontEnd, core::MessageId::PathsTooLong, longPaths);
  WarnAboutPaths(frontEnd, core::MessageId::NamesTooLong, longNames);
}

}  // namespace

QStringList ResolveCommandLinePaths(const std::vector<PathEntry>& entries, const QString& currentDir,
                                    bool wmaSupported, QStringList* tooLong, QStringList* missing,
                                    const std::atomic<bool>* stop) {
  QStringList files;
  const QDir cwd(currentDir);
  for (const PathEntry& entry : entries) {
    if (stop != nullptr && stop->load()) break;
    if (entry.Text.isEmpty()) continue;
    // The list keeps full paths: a relative line would name another file once the current
    // folder differs, and would slip past the duplicate check.
    const QString path = QDir::isAbsolutePath(entry.Text) ? entry.Text : QDir::cleanPath(cwd.absoluteFilePath(entry.Text));
    const core::PathInfo info = core::StatPath(path);
    if (info.IsDirectory) {
      if (!core::CanListFolder(path) && missing != nullptr) missing->append(path);
      files.append(core::ScanForSupportedAudioFiles(path, wmaSupported, tooLong, stop));
    } else if (info.Exists) {
      files.append(path);
    } else if (info.Error == ENAMETOOLONG) {
      if (tooLong != nullptr) tooLong->append(path);
    } else if (missing != nullptr) {
      missing->append(path);
    }
  }
  return files;
}

namespace {

// The speed values of a command line go into the rows that take forRow, when any is not 0.
template <typename Request, typename RowFilter>
void ApplySpeeds(const Request& request, core::FileList& list, RowFilter forRow) {
  if (request.Tempo == 0 && request.Pitch == 0 && request.Rate == 0) return;
  for (int row = 0; row < list.Count(); ++row) {
    if (forRow(row)) list.SetSpeeds(row, request.Tempo, request.Pitch, request.Rate);
  }
}

}  // namespace

void ApplyCommandLineSpeeds(const CommandLineRequest& request, core::FileList& list) {
  ApplySpeeds(request, list, [](int) { return true; });
}

void ApplyHandOverSpeeds(const HandOverRequest& request, core::FileList& list) {
  const QSet<QString> files(request.Files.begin(), request.Files.end());
  ApplySpeeds(request, list, [&](int row) { return files.contains(list.Item(row).FilePath); });
}

namespace {

// As ApplyCommandLine reports them: the paths too long, then those missing.
void ReportUnresolved(const QStringList& tooLong, const QStringList& missing, core::FrontEnd& frontEnd) {
  ReportTooLong(tooLong, frontEnd);
  WarnAboutPaths(frontEnd, core::MessageId::PathsMissing, missing);
}

}  // namespace

HandOverRequest ReadHandOver(const QStringList& parameters, const QString& currentDir, QChar decimalSeparator,
                             core::Preferences& prefs, core::FrontEnd& frontEnd, bool wmaSupported) {
  HandOverRequest request;
  static_cast<CommandLineRequest&>(request) =
      ParseCommandLine(parameters, currentDir, decimalSeparator, prefs, frontEnd);
  request.CurrentDir = currentDir;
  request.WmaSupported = wmaSupported;
  return request;
}

QStringList WalkHandOver(HandOverRequest& request, const std::atomic<bool>* stop) {
  // From the start each time: a walk may be asked for again.
  request.TooLong.clear();
  request.Missing = request.UnreadableListFiles;
  request.Files = ResolveCommandLinePaths(request.PathEntries, request.CurrentDir, request.WmaSupported,
                                          &request.TooLong, &request.Missing, stop);
  return request.Files;
}

void ReportHandOverWalk(const HandOverRequest& request, core::FrontEnd& frontEnd) {
  ReportUnresolved(request.TooLong, request.Missing, frontEnd);
}

HandOverAdd PrepareHandOverAdd(HandOverRequest request, core::FileList& list, core::FrontEnd& frontEnd) {
  // A start without paths only raises the window.
  if (request.PathEntries.empty() && request.UnreadableListFiles.isEmpty()) return {};
  auto shared = std::make_shared<HandOverRequest>(std::move(request));
  return {[shared](const std::atomic<bool>& stop) { return WalkHandOver(*shared, &stop); },
          [shared, &frontEnd] { ReportHandOverWalk(*shared, frontEnd); },
          [shared, &list] { ApplyHandOverSpeeds(*shared, list); }};
}

int ApplyCommandLine(const CommandLineRequest& request, core::FileList& list, const QString& currentDir,
                     bool wmaSupported, core::FrontEnd* frontEnd) {
  QStringList tooLong;
  QStringList missing = request.UnreadableListFiles;
  const QStringList files =
      ResolveCommandLinePaths(request.PathEntries, currentDir, wmaSupported, &tooLong, &missing);
  if (frontEnd != nullptr) ReportUnresolved(tooLong, missing, *frontEnd);
  const int unusable = static_cast<int>(tooLong.size() + missing.size());
  if (files.isEmpty()) return unusable;
  const core::FileList::AddResult added = list.AddItemsToFileList(files);
  ApplyCommandLineSpeeds(request, list);
  return unusable + static_cast<int>(added.NotRecognized.size());
}

StartUpOutcome RunStartUp(const StartUpContext& context, const StartUpSteps& steps) {
  StartUpOutcome outcome;
  if (steps.StartEngine) {
    const EngineStartResult engine = steps.StartEngine();
    if (!engine.Ok()) {
      // The window is never shown and the program ends normally.
      context.Front->ShowMessage(core::MessageKind::Error, engine.Reason());
      return outcome;
    }
    outcome.WmaSupported = engine->WmaSupported;
  }
  outcome.EngineStarted = true;
  if (steps.PrepareWindow) steps.PrepareWindow(outcome.WmaSupported);

  const CommandLineRequest request =
      ParseCommandLine(context.Parameters, context.CurrentDir, context.DecimalSeparator, *context.Prefs, *context.Front);
  outcome.CommandLineRun = request.CommandLineRun;
  const int unusablePaths =
      ApplyCommandLine(request, *context.List, context.CurrentDir, outcome.WmaSupported, context.Front);

  if (steps.AcceptDrops) steps.AcceptDrops();
  if (steps.InitShellExtensionToggle) steps.InitShellExtensionToggle();

  if (outcome.CommandLineRun && steps.StartConversion) {
    // A script must learn that nothing happened, or that a file it named was left out: a
    // named file that failed outweighs an empty list (a job per file then ends with 5).
    if (context.List->Count() == 0) {
      context.Front->ShowMessage(core::MessageKind::Error, core::Message(core::MessageId::NothingToConvert));
      outcome.ExitCode = unusablePaths > 0 ? kExitSomeFailed : kExitNothingToConvert;
      return outcome;
    }
    outcome.ExitCode = steps.StartConversion();
    if (outcome.ExitCode == kExitOk && unusablePaths > 0) outcome.ExitCode = kExitSomeFailed;
    return outcome;
  }
  outcome.ShowWindow = true;
  return outcome;
}

}  // namespace vt::app
