// Any bytes as a preferences file: parse, read every key, edit and write back.
#include <QByteArray>
#include <QString>
#include <cstdint>

#include "core/ini_file.h"
#include "core/number_text.h"
#include "core/preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  vt::core::IniFile file = vt::core::IniFile::FromBytes(bytes);
  const QString section = QStringLiteral("Preferences");
  if (const auto folders = file.Value(section, QStringLiteral("DestFolders"))) {
    const QStringList list = vt::core::DecodeDestFolders(*folders);
    // Whatever was read must survive its own encoding.
    if (vt::core::DecodeDestFolders(vt::core::EncodeDestFolders(list)) != list && !list.isEmpty()) __builtin_trap();
  }
  if (const auto v = file.Value(section, QStringLiteral("OverlapLength"))) (void)vt::core::ParseInteger(*v);
  file.SetValue(section, QStringLiteral("SeekWindow"), QStringLiteral("12"));
  const vt::core::IniFile again = vt::core::IniFile::FromBytes(file.ToBytes());
  if (again.Value(section, QStringLiteral("SeekWindow")) != QStringLiteral("12")) __builtin_trap();
  return 0;
}
