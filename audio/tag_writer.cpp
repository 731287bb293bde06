/*
 * Writes a set of tags and extras into an existing audio file through TagLib, replacing the fields
 * it handles. WriteTags is the way in: it silences TagLib, encodes the path and picks the writer
 * for the container. Each writer opens the file, refuses one that TagLib does not recognise, sets
 * its fields through small helpers that drop a field when its value is empty, and saves.
 * OutputDate settles the date for all of them, and failures come back as a Result, including
 * standard exceptions thrown on the way.
 */
#include "audio/tag_writer.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/chapterframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4coverart.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tableofcontentsframe.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <memory>

#include "audio/tag_import.h"
#include "core/file_name_bytes.h"

using namespace Qt::Literals::StringLiterals;

namespace vt::audio {
namespace {

using core::TagExtras;
using core::TTags;

// Goes through UTF-8 and names that encoding, because TagLib takes a plain std::string as Latin-1
// by default and would turn one accented letter into two characters.
TagLib::String ToTagLib(const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  return TagLib::String(std::string(utf8.constData(), std::size_t(utf8.size())), TagLib::String::UTF8);
}
// Passes the length along, so zero bytes inside an image do not end the data early.
TagLib::ByteVector ToBytes(const QByteArray& b) { return TagLib::ByteVector(b.constData(), unsigned(b.size())); }

// "n" or "n/N"; empty for number -1.
QString NumberWithTotal(int number, int total) {
  // (3, 12) gives "3/12" and (3, -1) gives "3". A total without a number is dropped, since there
  // is nothing to put before the slash.
  if (number < 0) return {};
  return total >= 0 ? QString::number(number) + u'/' + QString::number(total) : QString::number(number);
}

// --- ID3v2.4 ---

void SetId3Text(TagLib::ID3v2::Tag& tag, const char* id, const QString& text) {
  // Removing first means a repeated frame shrinks to one, and empty text clears the field.
  tag.removeFrames(id);
  if (text.isEmpty()) return;
  auto frame = std::make_unique<TagLib::ID3v2::TextIdentificationFrame>(TagLib::ByteVector(id), TagLib::String::UTF8);
  frame->setText(ToTagLib(text));
  // The tag owns the frame from here on; until this call the unique_ptr frees it if setting the
  // text throws.
  tag.addFrame(frame.release());
}

void WriteId3v2(TagLib::ID3v2::Tag& tag, const TTags& tags, const TagExtras& extras) {
  SetId3Text(tag, "TIT2", tags.Title);
  SetId3Text(tag, "TPE1", tags.Artist);
  SetId3Text(tag, "TALB", tags.Album);
  // Clears all comment frames first, because setComment would otherwise change one existing frame
  // and leave the others in place.
  tag.removeFrames("COMM");
  if (!tags.Comment.isEmpty()) tag.setComment(ToTagLib(tags.Comment));
  SetId3Text(tag, "TRCK", NumberWithTotal(tags.TrackNo, extras.TrackTotal));
  // The year frame of ID3v2.3. The date goes into TDRC, so an old year left here could contradict
  // it.
  tag.removeFrames("TYER");
  SetId3Text(tag, "TDRC", OutputDate(tags.Year, extras.Date));
  SetId3Text(tag, "TPE2", extras.AlbumArtist);
  SetId3Text(tag, "TPOS", NumberWithTotal(extras.DiscNumber, extras.DiscTotal));
  SetId3Text(tag, "TCON", extras.Genre);
  SetId3Text(tag, "TCOM", extras.Composer);
  tag.removeFrames("USLT");
  if (!extras.Lyrics.isEmpty()) {
    auto lyrics = std::make_unique<TagLib::ID3v2::UnsynchronizedLyricsFrame>(TagLib::String::UTF8);
    lyrics->setText(ToTagLib(extras.Lyrics));
    tag.addFrame(lyrics.release());
  }
  tag.removeFrames("APIC");
  // ID3v2 allows one picture per description (pictures from MP4 have none): a repeated one
  // gets a blank appended, as other taggers do.
  QStringList descriptions;
  for (const core::TagPicture& p : extras.Pictures) {
    // A copy, because blanks may be added to it: three pictures without a description end up with
    // none, one and two blanks.
    QString description = p.Description;
    while (descriptions.contains(description)) description += u' ';
    descriptions.append(description);
    auto frame = std::make_unique<TagLib::ID3v2::AttachedPictureFrame>();
    frame->setTextEncoding(TagLib::String::UTF8);
    frame->setPicture(ToBytes(p.Data));
    frame->setMimeType(ToTagLib(p.MimeType));
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::Type(p.Type));
    frame->setDescription(ToTagLib(description));
    tag.addFrame(frame.release());
  }
  // Old chapters and their table go before the early return below, so an empty chapter list
  // removes them from the file.
  tag.removeFrames("CHAP");
  tag.removeFrames("CTOC");
  if (extras.Chapters.empty()) return;
  TagLib::ByteVectorList children;
  for (std::size_t i = 0; i < extras.Chapters.size(); ++i) {
    const core::TagChapter& c = extras.Chapters[i];
    // The IDs run "ch0", "ch1" and so on. They must be unique within the tag, as the table of
    // contents refers to chapters by them.
    const TagLib::ByteVector id(QByteArray("ch" + QByteArray::number(qulonglong(i))).constData());
    TagLib::ID3v2::FrameList embedded;
    if (!c.Title.isEmpty()) {
      // The chapter frame built below takes ownership of this title frame, so it is not deleted
      // here.
      auto title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
      title->setText(ToTagLib(c.Title));
      embedded.append(title);
    }
    // No byte offsets: 0xFFFFFFFF says the times alone count.
    tag.addFrame(new TagLib::ID3v2::ChapterFrame(id, unsigned(c.StartMs), unsigned(c.EndMs), 0xFFFFFFFFu,
                                                 0xFFFFFFFFu, embedded));
    children.append(id);
  }
  // Lists the chapter IDs in playing order; as the top-level ordered table it is the entry point
  // through which players find the chapters.
  auto toc = std::make_unique<TagLib::ID3v2::TableOfContentsFrame>("toc", children);
  toc->setIsTopLevel(true);
  toc->setIsOrdered(true);
  tag.addFrame(toc.release());
}

// TagLib reports only success or failure of a save, so the message can give no cause.
core::Result<void> Saved(bool saved) {
  if (!saved) return core::Failure{u"TagLib could not save"_s};
  return {};
}

core::Result<void> WriteMp3(const QByteArray& name, const TTags& tags, const TagExtras& extras) {
  TagLib::MPEG::File file(name.constData(), false);
  // TagLib opens any file as MPEG; one without a single frame is not the encoder's MP3.
  if (!file.isValid() || file.firstFrameOffset() < 0) return core::Failure{u"not an MP3 file"_s};
  // The true creates an ID3v2 tag when the file has none, so the pointer can be used directly.
  WriteId3v2(*file.ID3v2Tag(true), tags, extras);
  // An ID3v1 tag is saved only where the file already has one. StripNone leaves tags of other
  // kinds in the file.
  const int kinds = TagLib::MPEG::File::ID3v2 | (file.hasID3v1Tag() ? TagLib::MPEG::File::ID3v1 : 0);
  // Version 4 is needed for the frames as set above: UTF-8 text and TDRC both belong to ID3v2.4.
  return Saved(file.save(kinds, TagLib::File::StripNone, TagLib::ID3v2::v4));
}

// --- Vorbis comments ---

TagLib::FLAC::Picture* NewFlacPicture(const core::TagPicture& p) {
  // The caller must hand the picture on to addPicture of a comment or a FLAC file, which then owns
  // and deletes it.
  auto* picture = new TagLib::FLAC::Picture;
  picture->setData(ToBytes(p.Data));
  picture->setMimeType(ToTagLib(p.MimeType));
  picture->setType(TagLib::FLAC::Picture::Type(p.Type));
  picture->setDescription(ToTagLib(p.Description));
  return picture;
}

// Removes all values of the field before adding one, so several ARTIST entries become a single one
// and an empty value leaves none.
void SetXiph(TagLib::Ogg::XiphComment& xiph, const char* key, const QString& value) {
  xiph.removeFields(key);
  if (!value.isEmpty()) xiph.addField(key, ToTagLib(value), true);
}

// pictures: whether the comment carries them (Ogg) or the file's PICTURE blocks do (FLAC).
void WriteXiph(TagLib::Ogg::XiphComment& xiph, const TTags& tags, const TagExtras& extras, bool pictures) {
  SetXiph(xiph, "TITLE", tags.Title);
  SetXiph(xiph, "ARTIST", tags.Artist);
  SetXiph(xiph, "ALBUM", tags.Album);
  // Some writers spell the comment DESCRIPTION; one comment is kept, under its usual key.
  xiph.removeFields("DESCRIPTION");
  SetXiph(xiph, "COMMENT", tags.Comment);
  // Number and total go into separate fields: track 3 of 12 becomes TRACKNUMBER=3 and
  // TRACKTOTAL=12. ReadXiph understands this form as well as "3/12".
  SetXiph(xiph, "TRACKNUMBER", NumberWithTotal(tags.TrackNo, -1));
  // Without a number the total is removed too, matching NumberWithTotal; the disc fields below
  // follow the same rule.
  SetXiph(xiph, "TRACKTOTAL", tags.TrackNo >= 0 ? NumberWithTotal(extras.TrackTotal, -1) : QString());
  SetXiph(xiph, "DATE", OutputDate(tags.Year, extras.Date));
  SetXiph(xiph, "ALBUMARTIST", extras.AlbumArtist);
  SetXiph(xiph, "DISCNUMBER", NumberWithTotal(extras.DiscNumber, -1));
  SetXiph(xiph, "DISCTOTAL", extras.DiscNumber >= 0 ? NumberWithTotal(extras.DiscTotal, -1) : QString());
  SetXiph(xiph, "GENRE", extras.Genre);
  SetXiph(xiph, "COMPOSER", extras.Composer);
  SetXiph(xiph, "LYRICS", extras.Lyrics);
  if (pictures) {
    xiph.removeAllPictures();
    for (const core::TagPicture& p : extras.Pictures) xiph.addPicture(NewFlacPicture(p));
  }
  // The keys are collected first because removing a field while looping over the map would
  // invalidate the loop's iterator.
  TagLib::StringList oldChapters;
  for (const auto& [key, values] : xiph.fieldListMap()) {
    // The prefix also catches the CHAPTER001NAME keys, so no title of an old chapter can attach
    // itself to a new one.
    if (key.startsWith("CHAPTER")) oldChapters.append(key);
  }
  for (const TagLib::String& key : oldChapters) xiph.removeFields(key);
  for (std::size_t i = 0; i < extras.Chapters.size(); ++i) {
    // Counts from 1 with at least three digits: CHAPTER001, then CHAPTER1000 for the thousandth,
    // which the reader's pattern of up to four digits still accepts.
    const QString key = u"CHAPTER%1"_s.arg(i + 1, 3, 10, QLatin1Char('0'));
    // Only the start is stored. On reading, the end is taken from the next chapter's start or the
    // file's length.
    xiph.addField(ToTagLib(key), ToTagLib(ChapterTimeText(extras.Chapters[i].StartMs)));
    if (!extras.Chapters[i].Title.isEmpty()) xiph.addField(ToTagLib(key + u"NAME"_s), ToTagLib(extras.Chapters[i].Title));
  }
}

// One body serves Vorbis and Opus, as both TagLib file classes offer the same constructor, tag()
// and save().
template <typename OggFile>
core::Result<void> WriteOgg(const QByteArray& name, const TTags& tags, const TagExtras& extras) {
  OggFile file(name.constData(), false);
  if (!file.isValid() || file.tag() == nullptr) return core::Failure{u"not an Ogg file TagLib can tag"_s};
  WriteXiph(*file.tag(), tags, extras, true);
  return Saved(file.save());
}

core::Result<void> WriteFlac(const QByteArray& name, const TTags& tags, const TagExtras& extras) {
  TagLib::FLAC::File file(name.constData(), false);
  if (!file.isValid()) return core::Failure{u"not a FLAC file"_s};
  // The true creates a missing comment. Pictures are left out of it here and go into PICTURE
  // blocks below, so they are not stored twice.
  WriteXiph(*file.xiphComment(true), tags, extras, false);
  // Old blocks must go first, since addPicture appends; the file then owns the new pictures.
  file.removePictures();
  for (const core::TagPicture& p : extras.Pictures) file.addPicture(NewFlacPicture(p));
  return Saved(file.save());
}

// --- MP4 ---

void SetMp4Text(TagLib::MP4::Tag& tag, const char* key, const QString& value) {
  // An item set to an empty string would still exist in the file, so empty text removes the item.
  if (value.isEmpty())
    tag.removeItem(key);
  else
    tag.setItem(key, TagLib::StringList(ToTagLib(value)));
}

TagLib::MP4::CoverArt::Format CoverFormat(const QString& mime) {
  if (mime == u"image/png"_s) return TagLib::MP4::CoverArt::PNG;
  if (mime == u"image/gif"_s) return TagLib::MP4::CoverArt::GIF;
  if (mime == u"image/bmp"_s) return TagLib::MP4::CoverArt::BMP;
  return TagLib::MP4::CoverArt::JPEG;  // what a cover almost always is, and what players assume
}

core::Result<void> WriteMp4(const QByteArray& name, const TTags& tags, const TagExtras& extras) {
  TagLib::MP4::File file(name.constData(), false);
  if (!file.isValid() || file.tag() == nullptr) return core::Failure{u"not an MP4 file"_s};
  TagLib::MP4::Tag& tag = *file.tag();
  SetMp4Text(tag, "\251nam", tags.Title);
  SetMp4Text(tag, "\251ART", tags.Artist);
  SetMp4Text(tag, "\251alb", tags.Album);
  SetMp4Text(tag, "\251cmt", tags.Comment);
  SetMp4Text(tag, "\251day", OutputDate(tags.Year, extras.Date));
  // MP4 stores the pair as integers, with 0 for no total: track 3 with total -1 becomes (3, 0).
  // The disc pair below works alike.
  if (tags.TrackNo >= 0)
    tag.setItem("trkn", TagLib::MP4::Item(tags.TrackNo, std::max(extras.TrackTotal, 0)));
  else
    tag.removeItem("trkn");
  if (extras.DiscNumber >= 0)
    tag.setItem("disk", TagLib::MP4::Item(extras.DiscNumber, std::max(extras.DiscTotal, 0)));
  else
    tag.removeItem("disk");
  SetMp4Text(tag, "aART", extras.AlbumArtist);
  // The numbered genre is a separate item; left in place it could disagree with the text written
  // next.
  tag.removeItem("gnre");
  SetMp4Text(tag, "\251gen", extras.Genre);
  SetMp4Text(tag, "\251wrt", extras.Composer);
  SetMp4Text(tag, "\251lyr", extras.Lyrics);
  TagLib::MP4::CoverArtList covers;
  // A cover holds just its format and bytes, so picture type and description are not carried over.
  for (const core::TagPicture& p : extras.Pictures) covers.append({CoverFormat(p.MimeType), ToBytes(p.Data)});
  if (covers.isEmpty())
    tag.removeItem("covr");
  else
    tag.setItem("covr", covers);
  return Saved(file.save());
}

// --- WAV ---

core::Result<void> WriteWav(const QByteArray& name, const TTags& tags, const TagExtras& extras) {
  // Unlike the other writers this one asks for the audio properties, because the sample rate
  // checked next comes from them.
  TagLib::RIFF::WAV::File file(name.constData(), true);
  if (!file.isValid() || file.audioProperties() == nullptr || file.audioProperties()->sampleRate() <= 0)
    return core::Failure{u"not a WAV file"_s};
  TagLib::RIFF::Info::Tag& info = *file.InfoTag();
  // For an empty value setFieldText removes the field, so no separate removal is needed here.
  info.setFieldText("INAM", ToTagLib(tags.Title));
  info.setFieldText("IART", ToTagLib(tags.Artist));
  info.setFieldText("IPRD", ToTagLib(tags.Album));
  info.setFieldText("ICMT", ToTagLib(tags.Comment));
  info.setFieldText("ICRD", ToTagLib(OutputDate(tags.Year, extras.Date)));
  info.setFieldText("ITRK", ToTagLib(NumberWithTotal(tags.TrackNo, -1)));
  info.setFieldText("IGNR", ToTagLib(extras.Genre));
  // Saves the INFO chunk alone; an ID3v2 chunk already in the file stays as it was.
  return Saved(file.save(TagLib::RIFF::WAV::File::Info, TagLib::File::StripNone));
}

}  // namespace

QString OutputDate(int year, const QString& fullDate) {
  // Without a year there is no date at all, even when fullDate holds one.
  if (year < 0) return {};
  const QString yearText = QString::number(year);
  // The year decides and the full date only refines it: 2019 with "2019-05-04" keeps the full
  // date, 2020 gives "2020". The digit test stops year 201 from matching "2019"; the size is
  // compared first so that at() stays within the text.
  const bool ofThatYear = fullDate.startsWith(yearText) &&
                          (fullDate.size() == yearText.size() || !fullDate.at(yearText.size()).isDigit());
  return ofThatYear ? fullDate : yearText;
}

QString ChapterTimeText(std::int64_t ms) {
  // Negative times are written as zero.
  ms = std::max<std::int64_t>(ms, 0);
  // 3723045 ms gives "01:02:03.045", which ParseChapterTime reads back to the same value. Hours
  // are not wrapped and grow past two digits when needed.
  return u"%1:%2:%3.%4"_s.arg(ms / 3600000, 2, 10, QLatin1Char('0'))
      .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000, 3, 10, QLatin1Char('0'));
}

core::Result<void> WriteTags(const QString& path, TagContainer container, const TTags& tags, const TagExtras& extras) {
  SilenceTagLib();
  // Kept in a local because the writers pass its raw character pointer to TagLib.
  const QByteArray name = core::EncodeFileName(path);
  try {
    switch (container) {
      case TagContainer::Mp3: return WriteMp3(name, tags, extras);
      case TagContainer::OggVorbis: return WriteOgg<TagLib::Ogg::Vorbis::File>(name, tags, extras);
      case TagContainer::OggOpus: return WriteOgg<TagLib::Ogg::Opus::File>(name, tags, extras);
      case TagContainer::Flac: return WriteFlac(name, tags, extras);
      case TagContainer::Mp4: return WriteMp4(name, tags, extras);
      case TagContainer::Wav: return WriteWav(name, tags, extras);
    }
  } catch (const std::exception& e) {
    return core::Failure{QString::fromLocal8Bit(e.what())};
  }
  // Reached only when the container value matches none of the cases, since each case returns.
  return core::Failure{u"no such container"_s};
}

}  // namespace vt::audio
