#pragma once
// The stream type and tag sources a decoding stream reports, as the tag import reads them.
// (Held here until the decoding stream lands; then this header only includes its header.)

#include <QByteArray>
#include <QStringList>

namespace vt::audio {

enum class StreamType { Other, Ogg, Mp3, Wma, Mp4 };

struct TagSources {
  QByteArray Id3v2;  // the whole ID3v2 block from the "ID3" header on
  QByteArray Id3v1;  // the 128 bytes starting with "TAG" at the end of the file
  QStringList NameValues;  // "KEY=value" strings in the spellings of the file's own format
};

}  // namespace vt::audio
