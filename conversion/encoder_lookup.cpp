#include "conversion/encoder_lookup.h"

#include <QDir>
#include <QFileInfo>

namespace vt::conversion {
namespace {

bool IsExecutableFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

}  // namespace

QString EncoderProgramName(int outputFormat) {
  switch (outputFormat) {
    case 0: return QStringLiteral("lame");
    case 1: return QStringLiteral("oggenc");
    case 2: return QStringLiteral("faac");
    default: return {};
  }
}

std::optional<core::MessageId> EncoderMissingMessage(int outputFormat) {
  switch (outputFormat) {
    case 0: return core::MessageId::EncoderMissingLame;
    case 1: return core::MessageId::EncoderMissingOggEnc;
    case 2: return core::MessageId::EncoderMissingFaac;
    default: return std::nullopt;
  }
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
