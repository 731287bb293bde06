#include "conversion/encoder_lookup.h"

#include <QDir>

#include "conversion/option_tables.h"
#include "core/file_system.h"

namespace vt::conversion {

QString EncoderProgramName(core::OutputFormatKind outputFormat) {
  return QString::fromUtf16(OutputFormatTable(outputFormat).Encoder);
}

std::optional<core::MessageId> EncoderMissingMessage(core::OutputFormatKind outputFormat) {
  return OutputFormatTable(outputFormat).EncoderMissing;
}

bool UsesBuiltInEncoder(core::OutputFormatKind outputFormat, const QString& encoderPath) {
  const OutputFormatRow& row = OutputFormatTable(outputFormat);
  return row.BuiltIn && (encoderPath.isEmpty() || QString::fromUtf16(row.Encoder).isEmpty());
}

QString AacEncoderShown(const QString& faacPath) {
  return core::Message(faacPath.isEmpty() ? core::MessageId::AacBuiltInEncoder : core::MessageId::AacFaacEncoder);
}

QString FindEncoder(const QString& name, const QString& programDir, const QString& searchPath) {
  if (name.isEmpty()) return {};
  QStringList folders{programDir};
  folders += searchPath.split(u':', Qt::SkipEmptyParts);
  for (const QString& folder : folders) {
    if (folder.isEmpty()) continue;
    // A folder's bytes that are not UTF-8 must reach the system as they are: the file-name
    // mapping, not Qt's file classes (which also take the current folder from Qt).
    const QString base = QDir::isAbsolutePath(folder) ? folder : core::CurrentDirectory() + u'/' + folder;
    const QString candidate = QDir::cleanPath(base + u'/' + name);
    if (core::IsExecutableFile(candidate)) return candidate;
  }
  return {};
}

}  // namespace vt::conversion
