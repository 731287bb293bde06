#include "audio/tag_import.h"

#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfile.h>

#include <QLatin1StringView>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <limits>

namespace vt::audio {
namespace {

using core::TTags;

// Keys of one name=value format, in the order the fields are tested.
struct NameValueKeys {
  QLatin1StringView Title, Artist, Album, Year, Comment, TrackNo;
  bool TrackNoBeforeSlash;  // Vorbis and MP4 read "3/12" as 3; Windows Media does not
};

constexpr NameValueKeys kVorbisKeys{QLatin1StringView("TITLE="),   QLatin1StringView("ARTIST="),
                                    QLatin1StringView("ALBUM="),   QLatin1StringView("DATE="),
                                    QLatin1StringView("COMMENT="), QLatin1StringView("TRACKNUMBER="),
                                    true};
constexpr NameValueKeys kWindowsMediaKeys{
    QLatin1StringView("Title="),       QLatin1StringView("Author="),          QLatin1StringView("WM/AlbumTitle="),
    QLatin1StringView("WM/Year="),     QLatin1StringView("Description="),     QLatin1StringView("WM/TrackNumber="),
    false};
constexpr NameValueKeys kMp4Keys{QLatin1StringView("title="),   QLatin1StringView("artist="),
                                 QLatin1StringView("album="),   QLatin1StringView("date="),
                                 QLatin1StringView("comment="), QLatin1StringView("track="),
                                 true};

bool IsBlank(QChar c) { return c.unicode() <= 0x20; }

QStringView Trimmed(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

// The track rule of Vorbis, MP4 and ID3v2: the part before the first "/", trimmed.
std::optional<int> TrackBeforeSlash(QStringView text) {
  const qsizetype slash = text.indexOf(QLatin1Char('/'));
  return ParseWholeNumber(Trimmed(slash < 0 ? text : text.left(slash)));
}

void SetNumber(int& field, std::optional<int> value) {
  if (value) field = *value;
}

// The year of a recording time: "2004" of "2004-05-01"; a leading sign belongs to the
// year ("-5" is the year -5), so only a dash after the first digit ends it.
QStringView YearPart(QStringView recorded) {
  qsizetype i = 0;
  while (i < recorded.size() && (recorded[i] == QLatin1Char(' ') || recorded[i] == QLatin1Char('\t'))) ++i;
  if (i < recorded.size() && (recorded[i] == QLatin1Char('+') || recorded[i] == QLatin1Char('-'))) ++i;
  const qsizetype dash = recorded.indexOf(QLatin1Char('-'), i);
  return dash < 0 ? recorded : recorded.left(dash);
}

void ImportNameValues(const QStringList& strings, const NameValueKeys& keys, TTags& tags) {
  for (const QString& s : strings) {
    const auto matches = [&s](QLatin1StringView key) { return s.startsWith(key, Qt::CaseInsensitive); };
    const auto value = [&s]() { return QStringView(s).mid(s.indexOf(QLatin1Char('=')) + 1); };
    if (matches(keys.Title)) tags.Title = value().toString();
    if (matches(keys.Artist)) tags.Artist = value().toString();
    if (matches(keys.Album)) tags.Album = value().toString();
    if (matches(keys.Year)) SetNumber(tags.Year, ParseWholeNumber(YearPart(value())));
    if (matches(keys.Comment)) tags.Comment = value().toString();
    if (matches(keys.TrackNo)) {
      SetNumber(tags.TrackNo, keys.TrackNoBeforeSlash ? TrackBeforeSlash(value()) : ParseWholeNumber(value()));
    }
  }
}

// TagLib reads a tag from a file; this one is the ID3v2 block's bytes and nothing else.
class BlockFile final : public TagLib::File {
 public:
  explicit BlockFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
  TagLib::Tag* tag() const override { return nullptr; }
  TagLib::AudioProperties* audioProperties() const override { return nullptr; }
  bool save() override { return false; }
};

void ImportId3v2(const QByteArray& block, TTags& tags) {
  const std::optional<qsizetype> length = Id3v2BlockLength(block);
  if (!length) return;
  SilenceTagLib();
  // Exactly the block's bytes; a header that claims more than there is gets what there is,
  // and the frames read before the data ran out still count.
  TagLib::ByteVector bytes(block.constData(), static_cast<unsigned>(std::min(*length, block.size())));
  TagLib::ByteVectorStream stream(bytes);
  BlockFile file(&stream);
  const TagLib::ID3v2::Tag tag(&file, 0, TagLib::ID3v2::FrameFactory::instance());
  tags.Title = ToQString(tag.title());
  tags.Artist = ToQString(tag.artist());
  tags.Album = ToQString(tag.album());
  tags.Comment = ToQString(tag.comment());
  // The year text: the year of the recording time (TagLib reads a version 2.3 TYER as TDRC).
  SetNumber(tags.Year, ParseWholeNumber(YearPart(Id3FrameText(tag, "TDRC"))));
  SetNumber(tags.TrackNo, TrackBeforeSlash(Id3FrameText(tag, "TRCK")));
}

// A text field of the ID3v1 block: up to the first zero byte of its range, padding kept.
// Many taggers write UTF-8 there; text that is valid UTF-8 with a multi-byte sequence is
// read as such (Windows-1252 text is almost never also valid UTF-8).
QString Id3v1Text(const QByteArray& block, int first, int length) {
  QByteArrayView field = QByteArrayView(block).sliced(first, length);
  const qsizetype zero = field.indexOf('\0');
  if (zero >= 0) field = field.first(zero);
  const bool multiByte = std::any_of(field.begin(), field.end(), [](char c) { return (c & 0x80) != 0; });
  if (multiByte) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(field);
    if (!utf8.hasError()) return text;
  }
  return DecodeWindows1252(field);
}

void ImportId3v1(const QByteArray& block, TTags& tags) {
  if (block.size() != 128 || !block.startsWith("TAG")) return;
  const auto byte = [&block](int i) { return static_cast<unsigned char>(block[i]); };
  if (tags.Title.isEmpty() && byte(3) != 0) tags.Title = Id3v1Text(block, 3, 30);
  if (tags.Artist.isEmpty() && byte(33) != 0) tags.Artist = Id3v1Text(block, 33, 30);
  if (tags.Album.isEmpty() && byte(63) != 0) tags.Album = Id3v1Text(block, 63, 30);
  if (tags.Year == -1 && byte(93) != 0) SetNumber(tags.Year, ParseWholeNumber(Id3v1Text(block, 93, 4)));
  if (tags.Comment.isEmpty() && byte(97) != 0) tags.Comment = Id3v1Text(block, 97, 30);
  if (tags.TrackNo == -1 && byte(125) == 0 && byte(126) != 0) tags.TrackNo = byte(126);
}

}  // namespace

QString ToQString(const TagLib::String& text) { return QString::fromStdWString(text.toWString()); }

QString Id3FrameText(const TagLib::ID3v2::Tag& tag, const char* frameId) {
  const TagLib::ID3v2::FrameList& frames = tag.frameList(frameId);
  return frames.isEmpty() ? QString() : ToQString(frames.front()->toString());
}

void SilenceTagLib() {
  // TagLib writes its complaints about broken frames to stderr otherwise.
  class SilentListener final : public TagLib::DebugListener {
   public:
    void printMessage(const TagLib::String&) override {}
  };
  // Once for the process: probes run on several threads at a time.
  static const bool silenced = [] {
    static SilentListener silent;
    TagLib::setDebugListener(&silent);
    return true;
  }();
  (void)silenced;
}

std::optional<int> ParseWholeNumber(QStringView text) {
  qsizetype i = 0;
  while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
    negative = text[i] == QLatin1Char('-');
    ++i;
  }
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + (c - u'0');
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(value);
}

std::optional<qsizetype> Id3v2BlockLength(QByteArrayView bytes) {
  if (bytes.size() < 10 || !bytes.startsWith("ID3")) return std::nullopt;
  qsizetype size = 0;
  for (int i = 6; i < 10; ++i) size = (size << 7) | (static_cast<unsigned char>(bytes[i]) & 0x7F);
  return 10 + size;
}

QString DecodeWindows1252(QByteArrayView bytes) {
  static constexpr std::array<char16_t, 32> kHigh = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    text[i] = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t{b});
  }
  return text;
}

core::TTags ImportTags(StreamType type, const TagSources& sources) {
  TTags tags;
  switch (type) {
    case StreamType::Ogg:
    case StreamType::Opus:
    case StreamType::Flac: ImportNameValues(sources.NameValues, kVorbisKeys, tags); break;
    case StreamType::Wma: ImportNameValues(sources.NameValues, kWindowsMediaKeys, tags); break;
    case StreamType::Mp4: ImportNameValues(sources.NameValues, kMp4Keys, tags); break;
    case StreamType::Mp3:
      try {
        ImportId3v2(sources.Id3v2, tags);
      } catch (...) {
        // A block TagLib cannot take keeps what was set before; ID3v1 still counts.
      }
      ImportId3v1(sources.Id3v1, tags);
      break;
    case StreamType::Other: break;
  }
  // A year before the common era is no year an output can carry (nor a number the command
  // lines can show).
  if (tags.Year < 0) tags.Year = -1;
  return tags;
}

}  // namespace vt::audio
