/*
 * Derives output folders, file names and playlist lines by cutting and joining path strings; the
 * file system is touched only through the exists callback of FreeName. CommonSourceDir folds the
 * source paths into one shared folder, which OutputFolder then strips from an item's folder to
 * rebuild the tree below the base. Folders are joined without adding a separator, so they must end
 * in "/".
 */
#include "conversion/output_naming.h"

#include "conversion/option_tables.h"

namespace vt::conversion {
namespace {

// Position counted from 1 of the last "/" in text, or 0.
qsizetype LastDelimiter(const QString& text) { return text.lastIndexOf(u'/') + 1; }

}  // namespace

QString CommonParentDir(const QString& a, const QString& b) {
  QString left = a;
  QString right = b;
  for (;;) {
    const qsizetype i = LastDelimiter(left);
    const qsizetype j = LastDelimiter(right);
    if (i == 0 || j == 0) return {};
    if (i == j && left.left(i) == right.left(j)) return left.left(i);
    // The path with the later last slash loses that part, and both do on a tie, so every pass
    // shortens something and the loop ends. "/m/a/b/1.mp3" and "/m/c.mp3" start at 7 and 3; the
    // left is cut to "/m/a/b", then "/m/a", and both meet at "/m/".
    if (i >= j) left.truncate(i - 1);
    if (j >= i) right.truncate(j - 1);
  }
}

QString CommonSourceDir(const std::vector<core::AudioFileItem>& items) {
  if (items.size() < 2) return {};
  QString common = items.front().FilePath;
  // The running result ends in "/", so its last delimiter is its own end and the folder itself can
  // be kept: "/m/" against "/m/b/2.mp3" stays "/m/". An empty result ends the loop, as nothing can
  // be shared any more.
  for (std::size_t k = 1; k < items.size() && !common.isEmpty(); ++k)
    common = CommonParentDir(common, items[k].FilePath);
  return common;
}

QString OutputExtension(core::OutputFormatKind outputFormat) {
  return QString::fromUtf16(OutputFormatTable(outputFormat).Extension);
}

QString OutputFileName(const QString& sourceFileName, core::OutputFormatKind outputFormat) {
  const qsizetype dot = sourceFileName.lastIndexOf(u'.');
  const QString stem = dot < 0 ? sourceFileName : sourceFileName.left(dot);
  return stem + OutputExtension(outputFormat);
}

QString OutputFolder(const QString& baseFolder, const QString& itemFolder, bool preserveDirStruct,
                     const QString& commonSourceDir) {
  // As commonSourceDir ends in "/", the prefix test matches whole folder names only. With "/m/" as
  // the common folder, "/m/a/" under "/out/" becomes "/out/a/".
  if (!preserveDirStruct || commonSourceDir.isEmpty() || !itemFolder.startsWith(commonSourceDir))
    return baseFolder;
  return baseFolder + itemFolder.mid(commonSourceDir.size());
}

QString FreeName(const QString& name, const std::function<bool(const QString&)>& exists) {
  const qsizetype dot = name.lastIndexOf(u'.');
  const QString head = dot < 0 ? name : name.left(dot);
  const QString tail = dot < 0 ? QString() : name.mid(dot);
  // There is no upper limit, so exists must turn false for some number. The plain name is not
  // tried; ResolveOutput does that before it calls.
  for (qint64 n = 1;; ++n) {
    QString candidate = head + u'(' + QString::number(n) + u')' + tail;
    if (!exists(candidate)) return candidate;
  }
}

QString PlaylistEntry(const QString& baseFolder, const QString& outputFolder,
                      const QString& outputName, bool treePreserved) {
  if (treePreserved && outputFolder.startsWith(baseFolder))
    return outputFolder.mid(baseFolder.size()) + outputName;
  return outputName;
}

}  // namespace vt::conversion
