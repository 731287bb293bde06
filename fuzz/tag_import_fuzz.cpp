// Any bytes as the tag sources of a probed file. The first byte picks the stream type; for
// MP3 the rest is the ID3v2 block and its last 128 bytes the ID3v1 block, for the name=value
// formats the rest is zero-separated UTF-8 strings.
#include <QByteArray>
#include <cstdint>

#include "audio/tag_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using vt::audio::StreamType;
  constexpr StreamType kTypes[] = {StreamType::Mp3, StreamType::Ogg, StreamType::Wma, StreamType::Mp4,
                                   StreamType::Other};
  const StreamType type = kTypes[data[0] % 5];
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  vt::audio::TagSources sources;
  if (type == StreamType::Mp3) {
    sources.Id3v2 = rest;
    if (rest.size() >= 128) sources.Id3v1 = rest.right(128);
  } else {
    for (const QByteArray& s : rest.split('\0')) sources.NameValues.append(QString::fromUtf8(s));
  }
  const vt::core::TTags tags = vt::audio::ImportTags(type, sources);
  // ID3v1 fills a track number only from its one byte; nothing else may invent one.
  if (type == StreamType::Other && !(tags == vt::core::TTags{})) __builtin_trap();
  return 0;
}
