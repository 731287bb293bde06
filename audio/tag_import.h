#pragma once
// Tag import: turns the tag sources of one probed file into its TTags. Pure functions over
// bytes and strings; any thread.

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

#include "audio/tag_sources.h"
#include "core/tags.h"

namespace TagLib {
class String;
namespace ID3v2 {
class Tag;
}  // namespace ID3v2
}  // namespace TagLib

namespace vt::audio {

// Vorbis comments for Ogg Vorbis, Opus and FLAC, the ID3v2 block and then the ID3v1 block for MP3, Windows Media
// attributes for WMA, MP4 metadata for MP4; every other type gets empty tags. Never fails:
// what cannot be read is left empty (-1 for the numbers).
[[nodiscard]] core::TTags ImportTags(StreamType type, const TagSources& sources);

// Optional blanks, an optional sign and decimal digits, nothing after; within 32 bits.
[[nodiscard]] std::optional<int> ParseWholeNumber(QStringView text);

// The length an ID3v2 header gives its block: 10 + the synchsafe size in bytes 6 to 9;
// nullopt when the bytes do not begin with an ID3v2 header.
[[nodiscard]] std::optional<qsizetype> Id3v2BlockLength(QByteArrayView bytes);

// Keeps TagLib's complaints about broken tags off stderr; once for the process, any thread.
void SilenceTagLib();

// TagLib's text as Qt's.
[[nodiscard]] QString ToQString(const TagLib::String& text);
// The text of the first frame with that ID (such as "TCOM"); empty when there is none.
[[nodiscard]] QString Id3FrameText(const TagLib::ID3v2::Tag& tag, const char* frameId);

// Windows-1252 bytes as text; the five unassigned bytes map to the control characters of
// the same value, as the system conversion does.
[[nodiscard]] QString DecodeWindows1252(QByteArrayView bytes);

}  // namespace vt::audio
