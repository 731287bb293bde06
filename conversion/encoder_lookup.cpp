#include "conversion/encoder_lookup.h"

#include <QDir>
#include <QFileInfo>

#include "conversion/option_tables.h"

namespace vt::conversion {
namespace {

bool IsExecutableFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

}  // namespace

QString EncoderProgramName(core::OutputFormatKind outputFormat) {
  return QString::fromUtf16(OutputFormatTable(outputFormat).Encoder);
}

std::optional<core::MessageId> EncoderMissingMessage(core::OutputFormatKind outputFormat) {
  return OutputFormatTable(outputFormat).EncoderMissing;
}

QString FindEncoder(const QString& name, const QString& programDir, const QString& searchPath) {
  if (name.isEmpty()) return {};
  QStringList folders{programDir};
  folders += searchPath.split(u':', Qt::SkipEmptyParts);
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    const QString candidate = QDir(folder).absoluteFilePath(name);
    if (IsExecutableFile(candidate)) return QDir::cleanPath(candidate);
  }
  return {};
}

}  // namespace vt::conversion
