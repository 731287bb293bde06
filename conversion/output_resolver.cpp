#include "conversion/output_resolver.h"


#include "conversion/output_naming.h"
#include "conversion/partial_output.h"
#include "core/file_path.h"
#include "core/file_system.h"
#include "core/message_table.h"

namespace vt::conversion {
namespace {

using Verdict = ResolvedOutput::Verdict;

// A dangling link counts as a file: it would be followed when the output is written.
bool Exists(const QString& path) {
  const core::PathInfo info = core::StatPath(path);
  return info.Exists || info.IsSymLink;
}


void Warn(core::FrontEnd& frontEnd, core::MessageId id, const QString& argument) {
  frontEnd.ShowMessage(core::MessageKind::Warning, core::Message(id).arg(argument));
}

// Replace: the existing output stays until the new one is complete and takes its name
// (CommitPartial); a source of the run is never replaced.
Verdict Replace(ResolvedOutput& result, const core::AudioFileItem& item, const std::vector<core::AudioFileItem>& items,
                RunState& state, core::FrontEnd& frontEnd) {
  const QString path = result.Folder + result.Name;
  const std::optional<core::FileIdentity> output = core::IdentityOf(path);
  if (output && !state.SourceIdentities) {
    state.SourceIdentities.emplace();
    for (const auto& source : items)
      if (const auto id = core::IdentityOf(source.FilePath)) state.SourceIdentities->insert(*id);
  }
  if (output && state.SourceIdentities->contains(*output)) {
    // The warning says whose source it is: this item's own, or a later one's still to be read.
    const bool own = core::IdentityOf(item.FilePath) == output;
    Warn(frontEnd, own ? core::MessageId::OutputIsSource : core::MessageId::OutputIsOtherSource, path);
    return Verdict::Skip;
  }
  // A folder of the output's name is no file to replace.
  const core::PathInfo info = core::StatPath(path);
  if (info.IsDirectory && !info.IsSymLink) {
    Warn(frontEnd, core::MessageId::CannotDeleteFile, path);
    return Verdict::Skip;
  }
  result.ReplaceExisting = true;
  return Verdict::Go;
}

}  // namespace

ResolvedOutput ResolveOutput(const core::AudioFileItem& item,
                             const std::vector<core::AudioFileItem>& items,
                             const core::ConversionOptions& options, RunState& state,
                             core::FrontEnd& frontEnd, OutputClaims* claims) {
  ResolvedOutput result;
  const QString base = core::WithTrailingSlash(options.DestFolders.value(0));
  result.Folder = OutputFolder(base, item.FileDir, options.PreserveDirStruct, state.CommonSourceDir);
  if (result.Folder != base && !core::MakePath(result.Folder)) {
    Warn(frontEnd, core::MessageId::CannotCreateDirectory, result.Folder);
    return result;
  }
  // What ended runs left here goes before the names are looked at: an old output kept aside
  // comes back under its name and is met as an existing file.
  if (!state.TidiedFolders.contains(result.Folder)) {
    state.TidiedFolders.insert(result.Folder);
    TidyOutputFolder(result.Folder);
  }
  result.Name = OutputFileName(item.FileName, options.OutputFormat);
  const QString path = result.Folder + result.Name;
  const auto taken = [&](const QString& candidate) {
    return Exists(candidate) || (claims != nullptr && claims->Taken(candidate));
  };
  // Only a free name can be chosen past a file still being written; everything else (the
  // question too) is about the finished file.
  if (claims != nullptr && claims->Taken(path) && state.OverwriteMode != core::OverwriteMode::Rename)
    claims->WaitUntilReleased(path);
  if (!taken(path)) {
    result.Outcome = Verdict::Go;
    return result;
  }

  const auto rename = [&] {
    result.Name = FreeName(result.Name, [&](const QString& n) { return taken(result.Folder + n); });
    return Verdict::Go;
  };
  using core::OverwriteMode;
  switch (state.OverwriteMode) {
    case OverwriteMode::Skip: result.Outcome = Verdict::Skip; break;
    case OverwriteMode::Replace: result.Outcome = Replace(result, item, items, state, frontEnd); break;
    case OverwriteMode::Rename: result.Outcome = rename(); break;
    case OverwriteMode::Ask:
      if (!frontEnd.AsksReplace()) {
        Warn(frontEnd, core::MessageId::ReplaceNotAsked, path);
        result.Outcome = Verdict::Skip;
        break;
      }
      switch (frontEnd.AskReplace(path)) {
        case core::TReplaceAction::raCancel: result.Outcome = Verdict::Stop; break;
        case core::TReplaceAction::raReplaceAll:
          state.OverwriteMode = OverwriteMode::Replace;
          [[fallthrough]];
        case core::TReplaceAction::raReplace: result.Outcome = Replace(result, item, items, state, frontEnd); break;
        case core::TReplaceAction::raSkipAll:
          state.OverwriteMode = OverwriteMode::Skip;
          [[fallthrough]];
        case core::TReplaceAction::raSkip: result.Outcome = Verdict::Skip; break;
        case core::TReplaceAction::raRenameAll:
          state.OverwriteMode = OverwriteMode::Rename;
          [[fallthrough]];
        case core::TReplaceAction::raRename: result.Outcome = rename(); break;
      }
  }
  return result;
}

}  // namespace vt::conversion
