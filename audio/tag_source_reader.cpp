/*
 * Collects the raw tag material of an audio file in a TagSources, which the tag import then
 * interprets. The ID3 blocks are looked for whatever the stream type; Ogg, Windows Media and MP4
 * files also get a list of name=value strings. For Ogg the list comes from the file's own pages,
 * and the demuxer's stream dictionary stands in only when that fails. The two readers that touch
 * the file each open it themselves, so neither depends on where the other stopped. A source that
 * cannot be read stays empty and raises no error.
 */
#include "audio/tag_source_reader.h"

#include <QFile>

#include "core/file_system.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cstring>

namespace vt::audio {

namespace {

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// The Vorbis comment packet of the first Vorbis stream of an Ogg file, read from the pages
// directly: FFmpeg renames some keys and keeps no original spelling.
QByteArray ReadVorbisCommentPacket(const QString& path) {
  // The limit is tested before each page, so the last page read may end beyond it.
  constexpr qint64 kMaxBytes = 64 << 20;  // cover art may make the packet big; garbage may not
  QFile file;
  if (!core::OpenFile(file, path, QIODevice::ReadOnly)) return {};
  std::uint32_t serial = 0;
  bool haveSerial = false;
  int packetIndex = 0;
  QByteArray packet;
  while (file.pos() < kMaxBytes) {
    // The fixed part of a page header is 27 bytes, with the stream's serial number at 14 and the
    // number of lacing values at 26.
    const QByteArray header = file.read(27);
    if (header.size() < 27 || !header.startsWith("OggS")) return {};
    const auto* h = reinterpret_cast<const std::uint8_t*>(header.constData());
    const std::uint32_t pageSerial = ReadLe32(h + 14);
    const QByteArray table = file.read(h[26]);
    if (table.size() != h[26]) return {};
    qint64 bodySize = 0;
    for (char lace : table) bodySize += static_cast<std::uint8_t>(lace);
    const QByteArray body = file.read(bodySize);
    if (body.size() != bodySize) return {};
    if (!haveSerial) {
      // The body has already been read, so the file stands at the next page when this one is
      // skipped.
      if (!body.startsWith("\x01vorbis")) continue;  // another logical stream
      serial = pageSerial;
      haveSerial = true;
    } else if (pageSerial != serial) {
      continue;
    }
    qint64 offset = 0;
    // A packet is the sum of its lacing values up to the first one below 255: 600 bytes are stored
    // as 255, 255, 90, and 510 bytes as 255, 255, 0. When a page ends on 255 the packet goes on in
    // the stream's next page, which is why packet and packetIndex outlive the page loop.
    for (char lace : table) {
      const auto n = static_cast<std::uint8_t>(lace);
      if (packetIndex == 1) packet.append(body.constData() + offset, n);
      offset += n;
      if (n < 255) {  // a packet ends here
        // Packet 0 is the identification header matched above; packet 1 must be the comments.
        if (packetIndex == 1) return packet.startsWith("\x03vorbis") ? packet : QByteArray();
        ++packetIndex;
      }
    }
  }
  return {};
}

// The comments of a Vorbis comment packet, keys exactly as stored. False when it is damaged.
bool ParseVorbisComments(const QByteArray& packetBytes, QStringList& out) {
  const auto* p = reinterpret_cast<const std::uint8_t*>(packetBytes.constData());
  const std::uint8_t* end = p + packetBytes.size();
  // An empty packet, which is what a failed read returns, ends here and so leads to the
  // dictionary.
  if (packetBytes.size() < 7) return false;
  p += 7;
  // Lengths from the file are compared with the bytes left, never added to p first, so p cannot
  // pass the end.
  auto left = [&] { return static_cast<std::size_t>(end - p); };
  if (left() < 4) return false;
  const std::uint32_t vendorLength = ReadLe32(p);
  p += 4;
  if (left() < vendorLength) return false;
  p += vendorLength;
  if (left() < 4) return false;
  const std::uint32_t count = ReadLe32(p);
  p += 4;
  QStringList comments;
  // A count larger than the packet can hold ends at the first comment that lacks its bytes.
  for (std::uint32_t i = 0; i < count; ++i) {
    if (left() < 4) return false;
    const std::uint32_t length = ReadLe32(p);
    p += 4;
    if (left() < length) return false;
    comments.append(QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(length)));
    p += length;
  }
  // Set only once everything has been parsed, so a damaged packet leaves no partial list in front
  // of the dictionary's entries.
  out = comments;
  return true;
}

// FFmpeg renames some Windows Media attributes to its own generic keys; this gives them back
// their names in the file.
QString WindowsMediaKey(const char* ffmpegKey) {
  struct Pair {
    const char* Generic;
    const char* Native;
  };
  static constexpr Pair kPairs[] = {
      {"title", "Title"},           {"artist", "Author"},         {"author", "Author"},
      {"album", "WM/AlbumTitle"},   {"date", "WM/Year"},          {"comment", "Description"},
      {"track", "WM/TrackNumber"},  {"album_artist", "WM/AlbumArtist"},
      {"composer", "WM/Composer"},  {"encoded_by", "WM/EncodedBy"},
      {"encoder", "WM/EncodingSettings"}, {"genre", "WM/Genre"},
      {"language", "WM/Language"},  {"filename", "WM/OriginalFilename"},
      {"disc", "WM/PartOfSet"},     {"publisher", "WM/Publisher"},
      {"copyright", "Copyright"},   {"rating", "Rating"},
      {"service_provider", "WM/MediaStationCallSign"},
      {"service_name", "WM/MediaStationName"}};
  for (const Pair& pair : kPairs) {
    if (std::strcmp(pair.Generic, ffmpegKey) == 0) return QString::fromLatin1(pair.Native);
  }
  // Keys without a pair in the table pass through as they are.
  return QString::fromUtf8(ffmpegKey);
}

void AppendDictionary(const AVDictionary* dict, bool windowsMediaKeys, QStringList& out) {
  const AVDictionaryEntry* entry = nullptr;
  // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
  // continues after it.
  while ((entry = av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr) {
    const QString key =
        windowsMediaKeys ? WindowsMediaKey(entry->key) : QString::fromUtf8(entry->key);
    out.append(key + u'=' + QString::fromUtf8(entry->value));
  }
}

// The raw tag blocks at the two ends of the file.
void ReadId3Blocks(const QString& path, std::int64_t fileSize, TagSources& tags) {
  QFile file;
  if (!core::OpenFile(file, path, QIODevice::ReadOnly)) return;
  const QByteArray head = file.read(10);
  if (head.size() == 10 && head.startsWith("ID3")) {
    const auto* h = reinterpret_cast<const std::uint8_t*>(head.constData());
    // Size bytes carry seven bits each; if a top bit is set, the size is not valid and no block is
    // taken.
    const bool synchsafe = ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0;
    if (synchsafe) {
      // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, and with the header a block of 267 bytes.
      const std::int64_t size = (std::int64_t(h[6]) << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
      const std::int64_t blockSize = std::min<std::int64_t>(10 + size, fileSize);
      // Back to the start, because the block handed on includes the ten header bytes already read.
      if (file.seek(0)) tags.Id3v2 = file.read(blockSize);
    }
  }
  if (fileSize >= 128 && file.seek(fileSize - 128)) {
    const QByteArray tail = file.read(128);
    if (tail.size() == 128 && tail.startsWith("TAG")) tags.Id3v1 = tail;
  }
}

}  // namespace

TagSources ReadTagSources(const QString& path, std::int64_t fileSize, StreamType type,
                          const AVDictionary* formatMetadata, const AVDictionary* streamMetadata) {
  TagSources tags;
  ReadId3Blocks(path, fileSize, tags);
  switch (type) {
    case StreamType::Ogg:
      // A sound packet without comments counts as success, so the dictionary is not consulted
      // then.
      if (!ParseVorbisComments(ReadVorbisCommentPacket(path), tags.NameValues)) {
        AppendDictionary(streamMetadata, false, tags.NameValues);
      }
      break;
    case StreamType::Wma: AppendDictionary(formatMetadata, true, tags.NameValues); break;
    case StreamType::Mp4: AppendDictionary(formatMetadata, false, tags.NameValues); break;
    // Nothing to add for these: the ID3 blocks were read before the switch.
    case StreamType::Mp3:
    case StreamType::Other: break;
  }
  return tags;
}

}  // namespace vt::audio
