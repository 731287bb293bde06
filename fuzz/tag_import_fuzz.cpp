// Any bytes as a probed file's tags. The first byte picks the stream type; the rest is read
// twice: as the whole file by the TagLib reader (whose name=value strings then go through the
// import), and as the raw blocks (for MP3 the ID3v2 block and its last 128 bytes the ID3v1
// block, for the name=value formats zero-separated UTF-8 strings).
#include <QByteArray>
#include <cstdint>

#include "audio/tag_import.h"
#include "audio/tag_source_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  using vt::audio::StreamType;
  constexpr StreamType kTypes[] = {StreamType::Mp3, StreamType::Ogg, StreamType::Wma, StreamType::Mp4,
                                   StreamType::Opus, StreamType::Flac, StreamType::Other};
  const StreamType type = kTypes[data[0] % 7];
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

  const vt::audio::TagSources read = vt::audio::ReadTagSourcesFromBytes(rest, type, 60000);
  (void)vt::audio::ImportTags(type, read);
  for (const vt::core::TagChapter& chapter : read.Extras.Chapters) {
    if (chapter.EndMs < chapter.StartMs) __builtin_trap();
  }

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
  // No year before the common era reaches an output.
  if (tags.Year < -1) __builtin_trap();
  return 0;
}
