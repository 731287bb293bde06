#pragma once
// Writes "Playlist.m3u": one line per converted item, UTF-8 without byte-order mark, every
// line ending in CR LF, no header. Run thread.

#include <QString>
#include <QStringList>

namespace vt::conversion {

inline constexpr const char16_t* kPlaylistFileName = u"Playlist.m3u";

// Overwrites folder/Playlist.m3u with entries; false when it could not be written.
bool WritePlaylist(const QString& folder, const QStringList& entries);

}  // namespace vt::conversion
