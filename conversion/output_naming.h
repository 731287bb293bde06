#pragma once
// Where a converted file goes and under which name: pure rules over paths, plus the free-name
// search that asks the file system. Paths use "/" and compare case-sensitively. Any thread.

#include <QString>
#include <functional>
#include <vector>

#include "core/audio_file_item.h"
#include "core/conversion_options.h"

namespace vt::conversion {

// The common parent folder of two paths, ending in "/", or empty when they share none.
// "/m/a/1.mp3" and "/m/b/2.mp3" give "/m/"; two absolute paths give at least "/".
[[nodiscard]] QString CommonParentDir(const QString& a, const QString& b);

// The common parent folder of every listed source, or empty for fewer than two items.
[[nodiscard]] QString CommonSourceDir(const std::vector<core::AudioFileItem>& items);

// ".mp3", ".ogg", ".m4a" or ".wav".
[[nodiscard]] QString OutputExtension(core::OutputFormatKind outputFormat);

// The source's file name with its extension (from the last dot on) replaced by the output
// format's; a name without a dot gets the extension appended. Never derived from tags.
[[nodiscard]] QString OutputFileName(const QString& sourceFileName, core::OutputFormatKind outputFormat);

// The output folder of one item: baseFolder, followed by the item's folder below
// commonSourceDir when the folder tree is preserved and commonSourceDir is not empty.
[[nodiscard]] QString OutputFolder(const QString& baseFolder, const QString& itemFolder,
                                   bool preserveDirStruct, const QString& commonSourceDir);

// The first of "Song(1).mp3", "Song(2).mp3", ... for which exists() is false. A name without a
// dot gets the number at its end.
[[nodiscard]] QString FreeName(const QString& name, const std::function<bool(const QString&)>& exists);

// The text of the playlist line: the output path relative to baseFolder when the tree is
// preserved (outputFolder below baseFolder), else the bare file name.
[[nodiscard]] QString PlaylistEntry(const QString& baseFolder, const QString& outputFolder,
                                    const QString& outputName, bool treePreserved);

}  // namespace vt::conversion
