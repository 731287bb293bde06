/*
 * Turns one audio file, or its bytes in memory, into a TagSources: raw ID3 blocks, "name=value"
 * strings, and extras such as pictures and chapters. ReadTagSources first lifts the ID3 blocks
 * from the two ends of the file, then hands a TagLib stream to ReadGuarded, which catches what
 * TagLib throws. ReadWithTagLib chooses the format by stream type and passes its tag to ReadXiph,
 * ReadId3v2Extras, ReadMp4 or ReadAsf, which fill the same TagSources in place. No error reaches
 * the caller: what cannot be read is simply missing from the result.
 */
#include "audio/tag_source_reader.h"

#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tfilestream.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

#include "core/file_name_bytes.h"
#include "audio/tag_import.h"
#include "core/file_system.h"

using namespace Qt::Literals::StringLiterals;

namespace vt::audio {

namespace {

using core::TagExtras;

// Copies the bytes. The TagLib file that owns the source is gone when ReadWithTagLib returns,
// while the result lives on.
QByteArray ToBytes(const TagLib::ByteVector& v) { return QByteArray(v.data(), qsizetype(v.size())); }

// "3/12": the number before the slash and the total after it, each -1 when it is none.
std::pair<int, int> NumberAndTotal(const QString& text) {
  // The two halves are judged apart: "/12" gives {-1, 12}, "3/" gives {3, -1}, and "3/12/4" gives
  // {3, -1} because "12/4" is no number.
  const qsizetype slash = text.indexOf(u'/');
  bool ok = false;
  const int number = (slash < 0 ? text : text.left(slash)).trimmed().toInt(&ok);
  const int first = ok && number >= 0 ? number : -1;
  if (slash < 0) return {first, -1};
  const int total = text.mid(slash + 1).trimmed().toInt(&ok);
  return {first, ok && total >= 0 ? total : -1};
}

// For totals kept in a field of their own. Empty text fails toInt, so a missing field gives -1
// just as a negative or malformed one does.
int NonNegativeNumber(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok && value >= 0 ? value : -1;
}

core::TagPicture FromFlacPicture(const TagLib::FLAC::Picture& p) {
  return {ToBytes(p.data()), ToQString(p.mimeType()), int(p.type()), ToQString(p.description())};
}

// The Vorbis comments of Ogg Vorbis, Opus and FLAC: the name=value strings and the extras.
void ReadXiph(TagLib::Ogg::XiphComment& xiph, std::int64_t lengthMs, TagSources& out) {
  const TagLib::Ogg::FieldListMap& fields = xiph.fieldListMap();
  // The first value of a field, or empty text when it is missing. TagLib stores Vorbis comment
  // names in upper case, so the upper-case keys here match whatever case the file uses.
  const auto first = [&fields](const char* key) {
    const auto it = fields.find(key);
    return it == fields.end() || it->second.isEmpty() ? QString() : ToQString(it->second.front());
  };
  // Tries the spellings in the order given and takes the first that is not empty, so an empty
  // ALBUMARTIST still lets "ALBUM ARTIST" count.
  const auto firstOf = [&first](std::initializer_list<const char*> keys) {
    for (const char* key : keys)
      if (QString value = first(key); !value.isEmpty()) return value;
    return QString();
  };
  // A field with several values yields one string per value, so two ARTIST entries stay two
  // strings. The extras below take the first value only.
  for (const auto& [key, values] : fields) {
    for (const TagLib::String& value : values) out.NameValues.append(ToQString(key) + u'=' + ToQString(value));
  }
  TagExtras& extras = out.Extras;
  extras.AlbumArtist = firstOf({"ALBUMARTIST", "ALBUM ARTIST"});
  const auto [disc, discTotal] = NumberAndTotal(first("DISCNUMBER"));
  extras.DiscNumber = disc;
  // A total inside the number field wins: "2/3" gives 3 whatever DISCTOTAL says. The separate
  // fields are asked only when the slash form gave none; the track total below works the same way.
  extras.DiscTotal = discTotal >= 0 ? discTotal : NonNegativeNumber(firstOf({"DISCTOTAL", "TOTALDISCS"}));
  const int trackTotal = NumberAndTotal(first("TRACKNUMBER")).second;
  extras.TrackTotal = trackTotal >= 0 ? trackTotal : NonNegativeNumber(firstOf({"TRACKTOTAL", "TOTALTRACKS"}));
  extras.Genre = first("GENRE");
  extras.Composer = first("COMPOSER");
  extras.Date = first("DATE");
  extras.Lyrics = firstOf({"LYRICS", "UNSYNCEDLYRICS"});
  for (const TagLib::FLAC::Picture* picture : xiph.pictureList()) extras.Pictures.push_back(FromFlacPicture(*picture));

  // CHAPTER001=00:00:00.000 and CHAPTER001NAME=...; each ends where the next begins.
  static const QRegularExpression kChapterKey(QStringLiteral("^CHAPTER(\\d{1,4})$"));
  // The digits must end the key, so CHAPTER001NAME does not match here and is looked up from its
  // CHAPTER001 entry instead.
  for (const auto& [key, values] : fields) {
    const QRegularExpressionMatch match = kChapterKey.match(ToQString(key));
    if (!match.hasMatch() || values.isEmpty()) continue;
    const std::int64_t start = ParseChapterTime(ToQString(values.front()));
    // A chapter whose time does not parse is dropped together with its name; the one before it
    // then runs on to the next readable start.
    if (start < 0) continue;
    const TagLib::String nameKey = key + "NAME";
    core::TagChapter chapter;
    chapter.StartMs = start;
    if (const auto name = fields.find(nameKey); name != fields.end() && !name->second.isEmpty())
      chapter.Title = ToQString(name->second.front());
    extras.Chapters.push_back(chapter);
  }
  // Has to come before the ends are worked out, since each end is the start of the following
  // entry. The map is ordered by key text, where CHAPTER10 comes before CHAPTER2.
  core::SortChapters(extras.Chapters);
  for (std::size_t i = 0; i < extras.Chapters.size(); ++i) {
    // With starts 0 and 60000 and a length of 90000, the chapters become 0 to 60000 and 60000 to
    // 90000.
    const std::int64_t end = i + 1 < extras.Chapters.size() ? extras.Chapters[i + 1].StartMs : lengthMs;
    // Keeps the end from falling before the start: a last chapter that starts past lengthMs gets
    // zero length.
    extras.Chapters[i].EndMs = std::max(extras.Chapters[i].StartMs, end);
  }
}

// Fills only the extras. Title, artist and the other basic fields of an MP3 come from the raw
// blocks that ReadId3Blocks stores.
void ReadId3v2Extras(const TagLib::ID3v2::Tag& tag, TagExtras& extras) {
  extras.AlbumArtist = Id3FrameText(tag, "TPE2");
  std::tie(extras.DiscNumber, extras.DiscTotal) = NumberAndTotal(Id3FrameText(tag, "TPOS"));
  extras.TrackTotal = NumberAndTotal(Id3FrameText(tag, "TRCK")).second;
  extras.Genre = ToQString(tag.genre());  // "(17)" and "17" as the genre's name
  extras.Composer = Id3FrameText(tag, "TCOM");
  extras.Date = Id3FrameText(tag, "TDRC");
  // Only the first lyrics frame of the expected class is used, so lyrics in further languages are
  // passed over. The cast is checked because TagLib keeps a frame it cannot decode under its ID
  // but as another class.
  for (const TagLib::ID3v2::Frame* frame : tag.frameList("USLT")) {
    if (const auto* lyrics = dynamic_cast<const TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame)) {
      extras.Lyrics = ToQString(lyrics->text());
      break;
    }
  }
  for (const TagLib::ID3v2::Frame* frame : tag.frameList("APIC")) {
    if (const auto* p = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame))
      extras.Pictures.push_back({ToBytes(p->picture()), ToQString(p->mimeType()), int(p->type()),
                                 ToQString(p->description())});
  }
  for (const TagLib::ID3v2::Frame* frame : tag.frameList("CHAP")) {
    const auto* c = dynamic_cast<const TagLib::ID3v2::ChapterFrame*>(frame);
    if (c == nullptr) continue;
    core::TagChapter chapter;
    chapter.StartMs = c->startTime();
    // Chapter frames carry their own end, so lengthMs is not needed here; an end before the start
    // is raised to the start.
    chapter.EndMs = std::max<std::int64_t>(c->startTime(), c->endTime());
    // The chapter's title is a TIT2 frame nested inside the chapter frame, separate from the TIT2
    // of the whole file.
    const TagLib::ID3v2::FrameList& titles = c->embeddedFrameList("TIT2");
    if (!titles.isEmpty()) chapter.Title = ToQString(titles.front()->toString());
    extras.Chapters.push_back(chapter);
  }
  core::SortChapters(extras.Chapters);
}

// MP4 keys under the names the list reads them by.
void ReadMp4(const TagLib::MP4::Tag& tag, TagSources& out) {
  const TagLib::MP4::ItemMap& items = tag.itemMap();
  // The first string of an item, or empty text when the item is missing or holds no strings.
  const auto text = [&items](const char* key) {
    const auto it = items.find(key);
    if (it == items.end()) return QString();
    const TagLib::StringList list = it->second.toStringList();
    return list.isEmpty() ? QString() : ToQString(list.front());
  };
  struct Key {
    const char* Atom;
    const char* Name;
  };
  static constexpr Key kKeys[] = {
      {"\251nam", "title"}, {"\251ART", "artist"}, {"\251alb", "album"}, {"\251day", "date"}, {"\251cmt", "comment"}};
  for (const Key& key : kKeys) {
    if (items.contains(key.Atom)) out.NameValues.append(QLatin1String(key.Name) + u'=' + text(key.Atom));
  }
  TagExtras& extras = out.Extras;
  if (const auto it = items.find("trkn"); it != items.end()) {
    const TagLib::MP4::Item::IntPair track = it->second.toIntPair();
    // The integer pair becomes the slash form: (3, 12) gives "track=3/12" and (3, 0) gives
    // "track=3", since 0 means that no total was stored.
    out.NameValues.append(u"track="_s + QString::number(track.first) +
                          (track.second > 0 ? u'/' + QString::number(track.second) : QString()));
    if (track.second > 0) extras.TrackTotal = track.second;
  }
  if (const auto it = items.find("disk"); it != items.end()) {
    const TagLib::MP4::Item::IntPair disc = it->second.toIntPair();
    // A zero in either half means not given, so the field then keeps the default it has in
    // TagExtras.
    if (disc.first > 0) extras.DiscNumber = disc.first;
    if (disc.second > 0) extras.DiscTotal = disc.second;
  }
  extras.AlbumArtist = text("aART");
  extras.Genre = text("\251gen");
  if (extras.Genre.isEmpty()) extras.Genre = ToQString(tag.genre());  // the numbered "gnre"
  extras.Composer = text("\251wrt");
  extras.Date = text("\251day");
  extras.Lyrics = text("\251lyr");
  if (const auto it = items.find("covr"); it != items.end()) {
    for (const TagLib::MP4::CoverArt& cover : it->second.toCoverArtList()) {
      QString mime;
      switch (cover.format()) {
        case TagLib::MP4::CoverArt::PNG: mime = QStringLiteral("image/png"); break;
        case TagLib::MP4::CoverArt::JPEG: mime = QStringLiteral("image/jpeg"); break;
        case TagLib::MP4::CoverArt::GIF: mime = QStringLiteral("image/gif"); break;
        case TagLib::MP4::CoverArt::BMP: mime = QStringLiteral("image/bmp"); break;
        // The MIME type stays empty for an unknown format; the picture itself is still kept.
        case TagLib::MP4::CoverArt::Unknown: break;
      }
      // An MP4 cover has neither type nor description, so each gets type 3, the front cover in the
      // numbering ID3v2 and FLAC share.
      extras.Pictures.push_back({ToBytes(cover.data()), mime, 3, {}});
    }
  }
}

// Text for an attribute of a readable kind: numbers in decimal, booleans as 1 or 0. Binary data
// and GUIDs give empty text.
QString AsfValue(const TagLib::ASF::Attribute& a) {
  switch (a.type()) {
    case TagLib::ASF::Attribute::UnicodeType: return ToQString(a.toString());
    case TagLib::ASF::Attribute::DWordType: return QString::number(a.toUInt());
    case TagLib::ASF::Attribute::QWordType: return QString::number(a.toULongLong());
    case TagLib::ASF::Attribute::WordType: return QString::number(a.toUShort());
    case TagLib::ASF::Attribute::BoolType: return a.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case TagLib::ASF::Attribute::BytesType:
    case TagLib::ASF::Attribute::GuidType: break;
  }
  return {};
}

void ReadAsf(const TagLib::ASF::Tag& tag, TagSources& out) {
  // The content description object's fields, under the attribute names players show them by.
  if (!tag.title().isEmpty()) out.NameValues.append(u"Title="_s + ToQString(tag.title()));
  if (!tag.artist().isEmpty()) out.NameValues.append(u"Author="_s + ToQString(tag.artist()));
  if (!tag.comment().isEmpty()) out.NameValues.append(u"Description="_s + ToQString(tag.comment()));
  const TagLib::ASF::AttributeListMap& attributes = tag.attributeListMap();
  for (const auto& [name, list] : attributes) {
    for (const TagLib::ASF::Attribute& a : list) {
      // Binary attributes have no text form. Pictures among them are picked up separately below,
      // from WM/Picture.
      if (a.type() == TagLib::ASF::Attribute::BytesType) continue;
      out.NameValues.append(ToQString(name) + u'=' + AsfValue(a));
    }
  }
  const auto text = [&attributes](const char* name) {
    const auto it = attributes.find(name);
    return it == attributes.end() || it->second.isEmpty() ? QString() : AsfValue(it->second.front());
  };
  TagExtras& extras = out.Extras;
  extras.AlbumArtist = text("WM/AlbumArtist");
  std::tie(extras.DiscNumber, extras.DiscTotal) = NumberAndTotal(text("WM/PartOfSet"));
  extras.Genre = text("WM/Genre");
  extras.Composer = text("WM/Composer");
  extras.Date = text("WM/Year");
  extras.Lyrics = text("WM/Lyrics");
  if (const auto it = attributes.find("WM/Picture"); it != attributes.end()) {
    for (const TagLib::ASF::Attribute& a : it->second) {
      const TagLib::ASF::Picture p = a.toPicture();
      // An attribute under this name that does not hold a parsable picture comes back invalid and
      // is skipped; the others are still read.
      if (p.isValid())
        extras.Pictures.push_back({ToBytes(p.picture()), ToQString(p.mimeType()), int(p.type()), ToQString(p.description())});
    }
  }
}

// Everything TagLib reads from the stream, by the file's type.
void ReadWithTagLib(TagLib::IOStream* stream, StreamType type, std::int64_t lengthMs, TagSources& out) {
  // Must precede the first parse, because TagLib prints its complaints while the file objects
  // below are being constructed.
  SilenceTagLib();
  switch (type) {
    case StreamType::Ogg: {
      // The false, here and in the other cases, skips TagLib's audio properties; the length comes
      // from the caller. The file object does not own the stream, but it owns the tag, so the
      // reading has to finish inside the case.
      TagLib::Ogg::Vorbis::File file(stream, false);
      if (file.isValid() && file.tag() != nullptr) ReadXiph(*file.tag(), lengthMs, out);
      break;
    }
    case StreamType::Opus: {
      TagLib::Ogg::Opus::File file(stream, false);
      if (file.isValid() && file.tag() != nullptr) ReadXiph(*file.tag(), lengthMs, out);
      break;
    }
    case StreamType::Flac: {
      TagLib::FLAC::File file(stream, TagLib::ID3v2::FrameFactory::instance(), false);
      if (!file.isValid()) break;
      // The false asks for an existing comment only, so the pointer is null when the file has
      // none.
      if (TagLib::Ogg::XiphComment* xiph = file.xiphComment(false)) ReadXiph(*xiph, lengthMs, out);
      // PICTURE blocks; a comment's pictures (rare in FLAC) stay after them.
      std::vector<core::TagPicture> pictures;
      for (const TagLib::FLAC::Picture* p : file.pictureList()) pictures.push_back(FromFlacPicture(*p));
      pictures.insert(pictures.end(), out.Extras.Pictures.begin(), out.Extras.Pictures.end());
      out.Extras.Pictures = std::move(pictures);
      break;
    }
    case StreamType::Mp3: {
      TagLib::MPEG::File file(stream, TagLib::ID3v2::FrameFactory::instance(), false);
      if (file.isValid() && file.hasID3v2Tag()) ReadId3v2Extras(*file.ID3v2Tag(), out.Extras);
      break;
    }
    case StreamType::Mp4: {
      TagLib::MP4::File file(stream, false);
      if (file.isValid() && file.tag() != nullptr) ReadMp4(*file.tag(), out);
      break;
    }
    case StreamType::Wma: {
      TagLib::ASF::File file(stream, false);
      if (file.isValid() && file.tag() != nullptr) ReadAsf(*file.tag(), out);
      break;
    }
    case StreamType::Other: break;
  }
}

// Both entry points go through here. The result is filled in place rather than returned, which is
// why fields read before an exception survive it.
void ReadGuarded(TagLib::IOStream* stream, StreamType type, std::int64_t lengthMs, TagSources& out) {
  try {
    ReadWithTagLib(stream, type, lengthMs, out);
  } catch (...) {
    // A file TagLib cannot take keeps what was read before; the audio still counts.
  }
}

// The raw tag blocks at the two ends of the file, which the import reads by its own rules.
void ReadId3Blocks(const QString& path, std::int64_t fileSize, TagSources& tags) {
  QFile file;
  if (!core::OpenFile(file, path, QIODevice::ReadOnly)) return;
  const QByteArray head = file.read(10);
  if (head.size() == 10 && head.startsWith("ID3")) {
    const auto* h = reinterpret_cast<const std::uint8_t*>(head.constData());
    // Each size byte carries seven bits. A set top bit means the size is not in that form, and the
    // block is then left out.
    const bool synchsafe = ((h[6] | h[7] | h[8] | h[9]) & 0x80) == 0;
    if (synchsafe) {
      // Size bytes 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the block is 267 bytes with its header. A
      // size larger than the file is cut to the file's length.
      const std::int64_t size = (std::int64_t(h[6]) << 21) | (h[7] << 14) | (h[8] << 7) | h[9];
      const std::int64_t blockSize = std::min<std::int64_t>(10 + size, fileSize);
      // Back to the start, because the stored block includes the ten header bytes already read.
      if (file.seek(0)) tags.Id3v2 = file.read(blockSize);
    }
  }
  // An ID3v1 tag is exactly the last 128 bytes and begins with "TAG". The size test keeps the seek
  // position from going negative.
  if (fileSize >= 128 && file.seek(fileSize - 128)) {
    const QByteArray tail = file.read(128);
    if (tail.size() == 128 && tail.startsWith("TAG")) tags.Id3v1 = tail;
  }
}

}  // namespace

std::int64_t ParseChapterTime(QStringView text) {
  // Hours need minutes before them to exist: "3:05" is 3 minutes and 5 seconds. Minutes and
  // seconds are not held below 60, so "1:75" gives 135000.
  static const QRegularExpression kTime(QStringLiteral("^\\s*(?:(?:(\\d+):)?(\\d+):)?(\\d+)(?:\\.(\\d+))?\\s*$"));
  const QRegularExpressionMatch m = kTime.match(text);
  if (!m.hasMatch()) return -1;
  const auto number = [&m](int group) {
    bool ok = false;
    const qint64 value = m.capturedView(group).toLongLong(&ok);
    // A group that took no part in the match is empty and counts as 0.
    return ok ? value : 0;
  };
  // Pads or cuts the fraction to three digits: "5" becomes 500, "123456" becomes 123 without
  // rounding, and none becomes 000.
  const QString fraction = (m.captured(4) + u"000"_s).left(3);
  // Limits the digits so that the sum below cannot overflow 64 bits.
  if (m.capturedView(1).size() > 6 || m.capturedView(2).size() > 6 || m.capturedView(3).size() > 9) return -1;
  return ((number(1) * 60 + number(2)) * 60 + number(3)) * 1000 + fraction.toLongLong();
}

TagSources ReadTagSources(const QString& path, std::int64_t fileSize, StreamType type, std::int64_t lengthMs) {
  TagSources tags;
  // Runs for each stream type and before TagLib, so the raw blocks are there even when TagLib
  // cannot open or parse the file.
  ReadId3Blocks(path, fileSize, tags);
  if (type == StreamType::Other) return tags;
  const QByteArray name = core::EncodeFileName(path);
  // The true opens the file read-only.
  TagLib::FileStream stream(name.constData(), true);
  if (stream.isOpen()) ReadGuarded(&stream, type, lengthMs, tags);
  return tags;
}

TagSources ReadTagSourcesFromBytes(QByteArrayView bytes, StreamType type, std::int64_t lengthMs) {
  TagSources tags;
  TagLib::ByteVector data(bytes.data(), static_cast<unsigned>(bytes.size()));
  TagLib::ByteVectorStream stream(data);
  ReadGuarded(&stream, type, lengthMs, tags);
  return tags;
}

}  // namespace vt::audio
