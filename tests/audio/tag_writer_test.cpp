// The tag writer and the TagLib reader against each other: every container written with every
// field, two pictures and chapters reads back the same (what the container holds of it); and
// the small texts both sides share (dates, chapter times).
#include "audio/tag_writer.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "audio/decoding_stream.h"
#include "audio/tag_import.h"
#include "audio/tag_source_reader.h"
#include "audio_fixtures.h"
#include "support/test_label.h"

namespace vt::audio {
namespace {

using namespace Qt::Literals::StringLiterals;

struct DateCase {
  const char* label;
  int year;
  // An empty text means that no full date is known, and then the year alone is written.
  const char* fullDate;
  const char* written;
};
class OutputDateTest : public ::testing::TestWithParam<DateCase> {};
TEST_P(OutputDateTest, KeepsTheFullDateOfTheSameYearOnly) {
  EXPECT_EQ(OutputDate(GetParam().year, QString::fromLatin1(GetParam().fullDate)), QString::fromLatin1(GetParam().written));
}
// The full date survives only while it starts with the very year that is set. For 2004 and
// "2004-05-01" it is kept; after an edit to 2005 the day and month would be wrong, so "2005" is
// written. Year 200 is a prefix of "2004" as text but another number, so comparing characters
// alone would fail. Year -1 writes nothing, while 0 is a year like the others.
INSTANTIATE_TEST_SUITE_P(Cases, OutputDateTest,
                         ::testing::Values(DateCase{"full_date_of_the_year", 2004, "2004-05-01", "2004-05-01"},
                                         DateCase{"edited_year", 2005, "2004-05-01", "2005"},
                                         DateCase{"no_date", 1999, "", "1999"},
                                         DateCase{"no_year", -1, "2004-05-01", ""},
                                         DateCase{"longer_number_is_another_year", 200, "2004", "200"},
                                         DateCase{"year_zero", 0, "", "0"}),
                         test::LabelOf());

struct ChapterTimeCase {
  const char* label;
  const char* text;
  // In milliseconds, with -1 for a text that is not a time.
  std::int64_t ms;
};
class ChapterTimeTest : public ::testing::TestWithParam<ChapterTimeCase> {};
TEST_P(ChapterTimeTest, Reads) { EXPECT_EQ(ParseChapterTime(QString::fromLatin1(GetParam().text)), GetParam().ms); }
// "01:02:03.456" is 3,600,000 + 120,000 + 3,000 + 456 = 3,723,456. Hours and minutes may be
// missing, and the fraction is a decimal one, so ".5" means 500 ms. Digits after the third are
// cut, not rounded: "1.0009" gives 1000 and not 1001. The huge hour count would overflow 64 bits
// once multiplied by 3,600,000 and has to come back as -1.
INSTANTIATE_TEST_SUITE_P(Cases, ChapterTimeTest,
                         ::testing::Values(ChapterTimeCase{"full", "01:02:03.456", 3723456},
                                         ChapterTimeCase{"no_fraction", "00:10:00", 600000},
                                         ChapterTimeCase{"minutes_seconds", "10:00.5", 600500},
                                         ChapterTimeCase{"seconds", "7.25", 7250},
                                         ChapterTimeCase{"long_fraction", "00:00:01.0009", 1000},
                                         ChapterTimeCase{"blanks", " 00:00:02.000 ", 2000},
                                         ChapterTimeCase{"garbage", "soon", -1},
                                         ChapterTimeCase{"empty", "", -1},
                                         ChapterTimeCase{"negative", "-00:00:01", -1},
                                         ChapterTimeCase{"huge", "99999999999999:00:00", -1}),
                         test::LabelOf());

TEST(ChapterTimeText, IsReadBackAsTheSameMilliseconds) {
  // The last value is exactly 100 hours, so the hours have to survive with more than two digits;
  // 0, 1 and 999 test the zero padding of the fraction.
  for (const std::int64_t ms : {0LL, 1LL, 999LL, 61001LL, 3723456LL, 360000000LL}) {
    EXPECT_EQ(ParseChapterTime(ChapterTimeText(ms)), ms) << ChapterTimeText(ms).toStdString();
  }
  EXPECT_EQ(ChapterTimeText(3723456), u"01:02:03.456"_s);
}

// Fills the fields with values that are easy to break: a line break, quotes, an accent, two
// pictures of different type. The pictures are a file signature followed by plain text, so they
// can be compared as bytes but not decoded. Each chapter ends where the next begins and the last
// ends at 1000 ms, the length that the round trip hands to the reader. The date lies in 1997, the
// year the round trip sets, because OutputDate keeps a full date for a matching year only.
core::TagExtras FullExtras() {
  core::TagExtras e;
  e.AlbumArtist = u"Various Artists"_s;
  e.DiscNumber = 1;
  e.DiscTotal = 2;
  e.TrackTotal = 12;
  e.Genre = u"Electronic"_s;
  e.Composer = u"B. Guðmundsdóttir"_s;
  e.Date = u"1997-09-22"_s;
  e.Lyrics = u"la la\nla"_s;
  e.Pictures = {{QByteArray("\x89PNG\r\n\x1a\n-front", 14), u"image/png"_s, 3, u"front"_s},
                {QByteArray("\xFF\xD8\xFF\xE0-back", 9), u"image/jpeg"_s, 4, u"back"_s}};
  e.Chapters = {{u"One"_s, 0, 400}, {u"Two \"2\""_s, 400, 800}, {u"Three"_s, 800, 1000}};
  return e;
}

struct ContainerCase {
  const char* label;
  const char* file;
  const char* codec;
  TagContainer container;
  StreamType type;
};
// GoogleTest finds this overload by the argument type and prints the label instead of the raw
// bytes of the struct.
void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.label; }
class TagWriterRoundTripTest : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(TagWriterRoundTripTest, ReadsBackWhatWasWritten) {
  const ContainerCase& c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QString::fromLatin1(c.file));
  // FFmpeg chooses the container from the file name's ending and the codec from the case. The tone
  // lasts one second, which agrees with the 1000 ms passed to ReadTagSources below.
  ASSERT_TRUE(testing::Ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=1"_s, u"-c:a"_s,
                               QString::fromLatin1(c.codec), path}));
  core::TTags tags{7, u"Jóga \"live\""_s, u"Björk"_s, u"Homogenic"_s, 1997, u"a \"quoted\"\nnote"_s};
  const core::TagExtras extras = FullExtras();
  // Comparing the reason with an empty string, instead of asking for success, puts the writer's
  // own message into the failure output.
  ASSERT_EQ(WriteTags(path, c.container, tags, extras).Reason(), QString());

  // The size is taken after the writing, since new tags can change the length of the file.
  const TagSources read = ReadTagSources(path, QFile(path).size(), c.type, 1000);
  const core::TTags imported = ImportTags(c.type, read);
  EXPECT_EQ(imported, tags);  // (MP3's from the raw ID3v2 block, by the import's own rules)
  core::TagExtras want = extras;
  if (c.container == TagContainer::Mp4) {
    for (core::TagPicture& p : want.Pictures) {
      p.Type = 3;  // MP4 keeps neither the kind of a picture nor its description
      p.Description.clear();
    }
    want.Chapters.clear();  // the muxer's, not TagLib's
  }
  EXPECT_EQ(read.Extras, want);

  // Written again with fewer fields: what is gone is gone from the file too.
  core::TTags fewer = tags;
  // Track, title, artist and album stay, so the second write must both keep these and remove the
  // comment, the year and all the extras. A writer that merely added or replaced fields would
  // leave the old pictures or lyrics behind and fail here.
  fewer.Comment.clear();
  fewer.Year = -1;
  core::TagExtras none;
  ASSERT_EQ(WriteTags(path, c.container, fewer, none).Reason(), QString());
  const TagSources again = ReadTagSources(path, QFile(path).size(), c.type, 1000);
  EXPECT_EQ(ImportTags(c.type, again), fewer);
  EXPECT_EQ(again.Extras, none);
}

INSTANTIATE_TEST_SUITE_P(
    Containers, TagWriterRoundTripTest,
    ::testing::Values(ContainerCase{"Mp3", "a.mp3", "libmp3lame", TagContainer::Mp3, StreamType::Mp3},
                    ContainerCase{"OggVorbis", "a.ogg", "libvorbis", TagContainer::OggVorbis, StreamType::Ogg},
                    ContainerCase{"OggOpus", "a.opus", "libopus", TagContainer::OggOpus, StreamType::Opus},
                    ContainerCase{"Flac", "a.flac", "flac", TagContainer::Flac, StreamType::Flac},
                    ContainerCase{"Mp4", "a.m4a", "aac", TagContainer::Mp4, StreamType::Mp4}),
    test::LabelOf());

// Windows Media is read only: its attributes under their own names.
TEST(WindowsMediaExtras, AreReadFromTheAttributes) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"a.wma"_s);
  // The attributes are written by FFmpeg under the names given here, with no part taken by the tag
  // writer.
  ASSERT_TRUE(testing::Ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=duration=1"_s, u"-c:a"_s, u"wmav2"_s,
                               u"-metadata"_s, u"WM/AlbumArtist=Various"_s, u"-metadata"_s, u"WM/PartOfSet=1/2"_s,
                               u"-metadata"_s, u"WM/Genre=Rock"_s, u"-metadata"_s, u"WM/Composer=Comp"_s,
                               u"-metadata"_s, u"WM/Year=2004-05-01"_s, u"-metadata"_s, u"WM/Lyrics=la\nla"_s,
                               u"-metadata"_s, u"title=T"_s, path}));
  const TagSources read = ReadTagSources(path, QFile(path).size(), StreamType::Wma, 1000);
  // "1/2" is split into disc number and disc total, and the full date stays in the extras although
  // the import below reduces it to the year 2004. Fields not set here keep their defaults, so the
  // comparison also fails if the reader invents pictures or chapters.
  core::TagExtras want;
  want.AlbumArtist = u"Various"_s;
  want.DiscNumber = 1;
  want.DiscTotal = 2;
  want.Genre = u"Rock"_s;
  want.Composer = u"Comp"_s;
  want.Date = u"2004-05-01"_s;
  want.Lyrics = u"la\nla"_s;
  EXPECT_EQ(read.Extras, want);
  const core::TTags tags = ImportTags(StreamType::Wma, read);
  EXPECT_EQ(tags.Title, u"T"_s);
  EXPECT_EQ(tags.Year, 2004);
}

// A file that is not of the container is left as it is, with the reason.
TEST(TagWriter, RefusesAFileOfAnotherKind) {
  QTemporaryDir dir;
  const QString path = dir.filePath(u"not-audio"_s);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  const QByteArray garbage(4096, 'x');
  f.write(garbage);
  f.close();
  // All the kinds work on the same file one after the other, so the bytes are compared after each
  // refusal; a change made by one kind is reported with its number.
  for (const TagContainer c : {TagContainer::Mp3, TagContainer::OggVorbis, TagContainer::OggOpus, TagContainer::Flac,
                               TagContainer::Mp4, TagContainer::Wav}) {
    const auto tagged = WriteTags(path, c, core::TTags{1, u"t"_s, {}, {}, -1, {}}, FullExtras());
    EXPECT_FALSE(tagged.Ok()) << int(c);
    EXPECT_FALSE(tagged.Reason().isEmpty()) << int(c);
    // Opened afresh for each kind, so the comparison sees what is on disk and not what an earlier
    // handle had buffered.
    QFile again(path);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), garbage) << int(c);
  }
}

}  // namespace
}  // namespace vt::audio
