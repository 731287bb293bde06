/*
 * Decides by the name alone, without opening the file, and lets the caller switch one extension on
 * or off.
 */
#include "core/supported_audio_file.h"

#include <array>

#include "core/file_path.h"

namespace vt::core {

bool IsSupportedAudioFile(const QString& fileName, bool wmaSupported) {
  // Only the name counts: a dot in a folder name is no extension.
  const QString name = FileNameOfPath(fileName);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return false;
  // The view keeps the dot and points into name, which must outlive it. "a.b.MP3" gives ".MP3"; a
  // name ending in a dot gives "." and matches nothing.
  const QStringView ext = QStringView(name).mid(dot);
  static constexpr std::array<QLatin1StringView, 7> kAlways = {
      QLatin1StringView(".mp3"), QLatin1StringView(".ogg"), QLatin1StringView(".aac"),
      QLatin1StringView(".mp4"), QLatin1StringView(".m4a"), QLatin1StringView(".m4b"),
      QLatin1StringView(".wav")};
  for (const QLatin1StringView known : kAlways) {
    if (ext.compare(known, Qt::CaseInsensitive) == 0) return true;
  }
  return wmaSupported && ext.compare(QLatin1StringView(".wma"), Qt::CaseInsensitive) == 0;
}

}  // namespace vt::core
