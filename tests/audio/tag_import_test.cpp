// Tag import over tag sources: the number rules, the name=value formats, the ID3v1 byte
// rules, ID3v2 blocks written by lame and ffmpeg, and hostile blocks.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTemporaryDir>

#include "audio/tag_import.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/qt_printers.h"
#include "tests/support/test_label.h"

namespace {

using namespace Qt::StringLiterals;
using vt::audio::ImportTags;
using vt::audio::StreamType;
using vt::audio::TagSources;
using vt::core::TTags;
namespace fx = vt::audio::testing;

// A file that cannot be opened gives an empty array, so a failed encoder run reaches the import as
// empty blocks and shows up as wrong fields.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the fields in the aggregate's own order, with both numbers as plain ints. The cases pass
// -1 for a number that was not found and {} for an empty text, which is also what a default
// TTags{} compares equal to.
TTags Tags(int track, const QString& title, const QString& artist, const QString& album, int year,
           const QString& comment) {
  return TTags{track, title, artist, album, year, comment};
}

// ---- whole numbers ----

struct NumberCase {
  const char* label;
  // Decoded as UTF-8, so a case can hold characters beyond ASCII: the bytes D9 A3 are U+0663, an
  // Arabic-Indic three, which Unicode calls a digit but the parser has to refuse.
  const char* text;
  // Holds no value when the text is not a number or does not fit an int; a number that is too
  // large is refused, not cut to the limit.
  std::optional<int> value;
};

class ParseWholeNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseWholeNumberTest, Reads) {
  EXPECT_EQ(vt::audio::ParseWholeNumber(QString::fromUtf8(GetParam().text)), GetParam().value);
}

// Blanks are skipped in front but not behind: "  7" is 7 while "7 " is nothing, and the WMA track
// cases further down rely on that difference. A sign needs a digit directly after it. The smallest
// int is spelled -2147483647 - 1 because the literal 2147483648 does not fit an int, and the minus
// would be applied only after that.
INSTANTIATE_TEST_SUITE_P(Cases, ParseWholeNumberTest, testing::Values(
    NumberCase{"plain", "2004", 2004}, NumberCase{"leading_blanks", "  7", 7},
    NumberCase{"signs", "-3", -3}, NumberCase{"plus", "+3", 3},
    NumberCase{"trailing_blank", "7 ", std::nullopt}, NumberCase{"date", "2004-05-01", std::nullopt},
    NumberCase{"slash", "3/12", std::nullopt}, NumberCase{"empty", "", std::nullopt},
    NumberCase{"sign_only", "-", std::nullopt}, NumberCase{"blank_after_sign", "- 3", std::nullopt},
    NumberCase{"largest", "2147483647", 2147483647}, NumberCase{"smallest", "-2147483648", -2147483647 - 1},
    NumberCase{"too_large", "2147483648", std::nullopt},
    NumberCase{"huge", "99999999999999999999999", std::nullopt},
    NumberCase{"arabic_digits", "\xD9\xA3", std::nullopt}),
    vt::test::LabelOf());

// ---- name=value formats ----

struct NameValueCase {
  const char* label;
  StreamType type;
  // The order matters, because a later string with the same key replaces what an earlier one gave.
  QStringList strings;
  TTags expected;
};

class NameValueTest : public testing::TestWithParam<NameValueCase> {};

// The ID3 blocks stay empty here, so whatever the import returns can have come from the strings
// alone.
TEST_P(NameValueTest, Imports) {
  TagSources sources;
  sources.NameValues = GetParam().strings;
  EXPECT_EQ(ImportTags(GetParam().type, sources), GetParam().expected);
}

// The key spelling depends on the stream type: the Vorbis kinds match in any case, while WMA must
// not take ARTIST for its own Author. Vorbis cuts a track at the slash and trims it, so "3/12"
// gives 3 and " 7 " gives 7. WMA hands the whole text to the number rule, so " 5" passes but "7 "
// and "3/12" do not. A later date that cannot be read keeps the earlier year, whereas a later "-5"
// is a number and clears it to none.
INSTANTIATE_TEST_SUITE_P(Cases, NameValueTest, testing::Values(
    NameValueCase{"vorbis_all", StreamType::Ogg,
                  {u"TITLE=Jóga"_s, u"ARTIST=Björk"_s, u"ALBUM=Homogenic"_s, u"DATE=1997"_s,
                   u"COMMENT=a\nb"_s, u"TRACKNUMBER=3/12"_s},
                  Tags(3, u"Jóga"_s, u"Björk"_s, u"Homogenic"_s, 1997, u"a\nb"_s)},
    NameValueCase{"vorbis_keys_any_case", StreamType::Ogg, {u"tracknumber=3/12"_s, u"Title=x"_s},
                  Tags(3, u"x"_s, {}, {}, -1, {})},
    NameValueCase{"vorbis_track_blanks_trimmed", StreamType::Ogg, {u"TRACKNUMBER= 7 "_s},
                  Tags(7, {}, {}, {}, -1, {})},
    NameValueCase{"vorbis_full_date_gives_its_year", StreamType::Ogg, {u"DATE=2004-05-01"_s},
                  Tags(-1, {}, {}, {}, 2004, {})},
    NameValueCase{"negative_year_is_none", StreamType::Ogg, {u"DATE=-5"_s}, TTags{}},
    NameValueCase{"negative_year_after_a_good_one_is_none", StreamType::Ogg, {u"DATE=2001"_s, u"DATE=-5"_s}, TTags{}},
    NameValueCase{"opus_reads_vorbis_comments", StreamType::Opus, {u"TITLE=x"_s, u"DATE=1999-12"_s},
                  Tags(-1, u"x"_s, {}, {}, 1999, {})},
    NameValueCase{"flac_reads_vorbis_comments", StreamType::Flac, {u"tracknumber=3/12"_s, u"COMMENT=\"q\""_s},
                  Tags(3, {}, {}, {}, -1, u"\"q\""_s)},
    NameValueCase{"text_not_trimmed_and_first_equals", StreamType::Ogg, {u"TITLE= a=b "_s},
                  Tags(-1, u" a=b "_s, {}, {}, -1, {})},
    NameValueCase{"last_match_counts", StreamType::Ogg,
                  {u"TITLE=one"_s, u"DATE=2001"_s, u"TITLE=two"_s, u"DATE=2002"_s},
                  Tags(-1, u"two"_s, {}, {}, 2002, {})},
    NameValueCase{"bad_number_keeps_earlier", StreamType::Ogg,
                  {u"DATE=2001"_s, u"DATE=soon"_s, u"TRACKNUMBER=4"_s, u"TRACKNUMBER=x/4"_s},
                  Tags(4, {}, {}, {}, 2001, {})},
    NameValueCase{"prefix_must_include_equals", StreamType::Ogg, {u"TITLES=x"_s, u"DATE"_s}, TTags{}},
    NameValueCase{"empty_value", StreamType::Ogg, {u"TITLE=x"_s, u"TITLE="_s}, TTags{}},
    NameValueCase{"wma_all", StreamType::Wma,
                  {u"Title=T"_s, u"Author=A"_s, u"WM/AlbumTitle=L"_s, u"WM/Year=2004"_s,
                   u"Description=C"_s, u"WM/TrackNumber= 5"_s},
                  Tags(5, u"T"_s, u"A"_s, u"L"_s, 2004, u"C"_s)},
    NameValueCase{"wma_track_with_slash_is_none", StreamType::Wma, {u"WM/TrackNumber=3/12"_s}, TTags{}},
    NameValueCase{"wma_track_untrimmed", StreamType::Wma, {u"WM/TrackNumber=7 "_s}, TTags{}},
    NameValueCase{"wma_ignores_vorbis_keys", StreamType::Wma, {u"ARTIST=x"_s, u"ALBUM=y"_s}, TTags{}},
    NameValueCase{"mp4_all", StreamType::Mp4,
                  {u"title=T"_s, u"artist=A"_s, u"album=L"_s, u"date=2004"_s, u"comment=C"_s,
                   u"track=3/12"_s},
                  Tags(3, u"T"_s, u"A"_s, u"L"_s, 2004, u"C"_s)},
    NameValueCase{"mp4_full_date_gives_its_year", StreamType::Mp4, {u"date=2004-05-01T00:00:00Z"_s},
                  Tags(-1, {}, {}, {}, 2004, {})},
    NameValueCase{"wma_full_date_gives_its_year", StreamType::Wma, {u"WM/Year=2004-05-01"_s},
                  Tags(-1, {}, {}, {}, 2004, {})},
    NameValueCase{"other_type_gets_nothing", StreamType::Other, {u"TITLE=x"_s, u"title=y"_s}, TTags{}},
    NameValueCase{"mp3_ignores_name_values", StreamType::Mp3, {u"TITLE=x"_s}, TTags{}}),
    vt::test::LabelOf());

// The comment is 8,388,608 characters long. Comparing sizes instead of the strings keeps a failure
// from printing all of them, and the title behind it shows that reading goes on after the long
// value.
TEST(NameValues, HugeCommentIsTakenWhole) {
  TagSources sources;
  const QString huge(8 * 1024 * 1024, u'x');
  sources.NameValues = {u"COMMENT="_s + huge, u"TITLE=t"_s};
  const TTags tags = ImportTags(StreamType::Ogg, sources);
  EXPECT_EQ(tags.Comment.size(), huge.size());
  EXPECT_EQ(tags.Title, u"t"_s);
}

// ---- ID3v1 ----

// A block with the given fields, each cut to its width; the rest zero.
QByteArray Id3v1(const QByteArray& title, const QByteArray& artist = {}, const QByteArray& album = {},
                 const QByteArray& year = {}, const QByteArray& comment = {}) {
  // The layout is the three marker bytes, then title at 3, artist at 33, album at 63, year at 93
  // and comment at 97. The comment ends before byte 127, the genre, which stays zero.
  QByteArray b(128, '\0');
  b.replace(0, 3, "TAG");
  // The replaced length equals the inserted length, so the block keeps its 128 bytes whatever is
  // passed in. A value shorter than its field is followed by the zeros already there, and one of
  // full width has no zero behind it.
  auto put = [&b](int at, int width, const QByteArray& v) { b.replace(at, std::min<int>(width, v.size()), v.left(width)); };
  put(3, 30, title);
  put(33, 30, artist);
  put(63, 30, album);
  put(93, 4, year);
  put(97, 30, comment);
  return b;
}

struct Id3v1Case {
  const char* label;
  QByteArray block;
  TTags expected;
};

class Id3v1Test : public testing::TestWithParam<Id3v1Case> {};

// With Id3v2 left empty, the result shows the ID3v1 rules on their own, with no other block to
// fill or hide a field.
TEST_P(Id3v1Test, Imports) {
  TagSources sources;
  sources.Id3v1 = GetParam().block;
  EXPECT_EQ(ImportTags(StreamType::Mp3, sources), GetParam().expected);
}

// Turns the block into the ID3v1.1 form, in which the comment gives up its last two bytes: a zero
// at 125 and the track number at 126. Works on its own copy and overwrites any comment text beyond
// 28 bytes.
QByteArray WithTrack(QByteArray block, char track) {
  block[125] = '\0';
  block[126] = track;
  return block;
}

// A few results need tracing. Thirty times 'c' puts a 'c' at byte 125, so byte 126 is comment text
// and no track. Bytes 80, 93 and 94 are the euro sign and curly quotes in Windows-1252, while 81
// has no character there and comes out as U+0081. Twenty-nine 'a' plus C3 B6 are 31 bytes; the
// field keeps 30, the lone C3 is no valid UTF-8, and the field falls back to Windows-1252. C0 AF
// is an overlong form, which UTF-8 forbids.
INSTANTIATE_TEST_SUITE_P(Cases, Id3v1Test, testing::Values(
    Id3v1Case{"fields", Id3v1("Title", "Artist", "Album", "2004", "Comment"),
              Tags(-1, u"Title"_s, u"Artist"_s, u"Album"_s, 2004, u"Comment"_s)},
    Id3v1Case{"padding_blanks_kept", Id3v1("Padded   ", "", "", "", ""), Tags(-1, u"Padded   "_s, {}, {}, -1, {})},
    Id3v1Case{"full_width_without_zero", Id3v1(QByteArray(30, 'a'), QByteArray(30, 'b')),
              Tags(-1, QString(30, u'a'), QString(30, u'b'), {}, -1, {})},
    Id3v1Case{"windows_1252", Id3v1("\x80 \x93q\x94 Bj\xF6rk \x81"), Tags(-1, u"€ “q” Björk \u0081"_s, {}, {}, -1, {})},
    Id3v1Case{"track_byte", WithTrack(Id3v1("", "", "", "", "short"), 3), Tags(3, {}, {}, {}, -1, u"short"_s)},
    Id3v1Case{"track_needs_zero_before", Id3v1("", "", "", "", QByteArray(30, 'c')),
              Tags(-1, {}, {}, {}, -1, QString(30, u'c'))},
    Id3v1Case{"year_not_a_number", Id3v1("", "", "", "20x4"), TTags{}},
    Id3v1Case{"year_short", Id3v1("", "", "", "99"), Tags(-1, {}, {}, {}, 99, {})},
    Id3v1Case{"no_tag_marker", [] { QByteArray b = Id3v1("Title"); b[0] = 'X'; return b; }(), TTags{}},
    Id3v1Case{"wrong_size", Id3v1("Title").left(127), TTags{}},
    Id3v1Case{"zero_bytes", QByteArray(128, '\0'), TTags{}},
    // Text that is valid UTF-8 with a multi-byte sequence is UTF-8; each field on its own.
    Id3v1Case{"utf8", Id3v1("Bj\xC3\xB6rk \xE2\x82\xAC", "J\xC3\xB3ga"), Tags(-1, u"Björk €"_s, u"Jóga"_s, {}, -1, {})},
    Id3v1Case{"utf8_beside_1252", Id3v1("Bj\xC3\xB6rk", "Bj\xF6rk"), Tags(-1, u"Björk"_s, u"Björk"_s, {}, -1, {})},
    Id3v1Case{"utf8_cut_by_the_field_stays_1252", Id3v1(QByteArray(29, 'a') + "\xC3\xB6"),
              Tags(-1, QString(29, u'a') + u"\u00C3"_s, {}, {}, -1, {})},
    Id3v1Case{"overlong_is_not_utf8", Id3v1("\xC0\xAF"), Tags(-1, u"\u00C0\u00AF"_s, {}, {}, -1, {})}),
    vt::test::LabelOf());

// ---- ID3v2 and ID3v1 from files written by the encoders ----

struct Mp3Sources {
  TagSources Sources;
  QString Error;
};

// The blocks a decoding stream would report for this file.
TagSources SourcesOfMp3(const QByteArray& file) {
  // A block that the file does not have stays empty, and the tests check for that. The ID3v2
  // length already counts the ten header bytes, and left() stops at the end of the file if the
  // header claims more. An ID3v1 block is the last 128 bytes, recognised by its marker.
  TagSources s;
  if (const auto length = vt::audio::Id3v2BlockLength(file)) s.Id3v2 = file.left(*length);
  if (file.size() >= 128 && file.right(128).startsWith("TAG")) s.Id3v1 = file.right(128);
  return s;
}

class Mp3FixtureTest : public testing::Test {
 protected:
  // Runs once for the suite, so the tests share one directory and one source tone of half a
  // second. The directory must exist before the path of the tone can be formed.
  static void SetUpTestSuite() {
    s_dir = new QTemporaryDir;
    s_wav = s_dir->filePath(u"tone.wav"_s);
    ASSERT_TRUE(fx::WriteTestWav(s_wav, 8000, 1, fx::Sine(440, 0.5, 8000, 1)));
  }
  // Deleting the QTemporaryDir also removes the directory with the encoded files in it.
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }

  // Encodes the tone with lame and the given tag options.
  static QByteArray Lame(const QString& name, const QStringList& options) {
    const QString out = s_dir->filePath(name);
    const fx::ToolResult r = fx::RunTool(u"lame"_s, QStringList{u"--quiet"_s} + options + QStringList{s_wav, out});
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    // After a failed run the test goes on with whatever the output file holds, and the tool's
    // output is in the message.
    EXPECT_EQ(r.ExitCode, 0) << r.Output.toStdString();
    return ReadAll(out);
  }

  // Pairs of option and value. The accents, the line break in the comment and the "3/12" track are
  // there to pass through the text encodings and the number rule; every text is also short enough
  // for its ID3v1 field, so both kinds of tag can hold the same values.
  static QStringList FullTags() {
    return {u"--tt"_s, u"Jóga"_s, u"--ta"_s, u"Björk"_s, u"--tl"_s, u"Homogenic"_s,
            u"--ty"_s, u"2004"_s, u"--tn"_s, u"3/12"_s,  u"--tc"_s, u"first\nsecond é"_s};
  }

  static inline QTemporaryDir* s_dir = nullptr;
  static inline QString s_wav;
};

TEST_F(Mp3FixtureTest, EveryPlacementOfTheTagsGivesTheSameFields) {
  const TTags expected = Tags(3, u"Jóga"_s, u"Björk"_s, u"Homogenic"_s, 2004, u"first\nsecond é"_s);
  for (const QString& placement : {u"--id3v2-only"_s, u"--id3v1-only"_s, u"--add-id3v2"_s}) {
    const TagSources sources = SourcesOfMp3(Lame(u"full.mp3"_s, QStringList{placement} + FullTags()));
    // Checks that lame really placed the tags as told. Without these two lines a run that wrote
    // both blocks every time would pass, since either block alone gives the expected fields.
    EXPECT_EQ(placement == u"--id3v1-only"_s, sources.Id3v2.isEmpty()) << placement.toStdString();
    EXPECT_EQ(placement == u"--id3v2-only"_s, sources.Id3v1.isEmpty()) << placement.toStdString();
    EXPECT_EQ(ImportTags(StreamType::Mp3, sources), expected) << placement.toStdString();
  }
}

TEST_F(Mp3FixtureTest, Id3v1FillsOnlyWhatId3v2Left) {
  TagSources sources;
  // Two encoder runs give two blocks that disagree on purpose: the title is in both, the artist
  // and the track are in ID3v1 alone. "Only v2" has to win over "Other", while the artist and
  // track 9 are taken over from ID3v1.
  sources.Id3v2 = SourcesOfMp3(Lame(u"t.mp3"_s, {u"--id3v2-only"_s, u"--tt"_s, u"Only v2"_s})).Id3v2;
  sources.Id3v1 = SourcesOfMp3(Lame(u"a.mp3"_s, {u"--id3v1-only"_s, u"--tt"_s, u"Other"_s, u"--ta"_s,
                                                  u"Only v1"_s, u"--tn"_s, u"9"_s}))
                      .Id3v1;
  EXPECT_EQ(ImportTags(StreamType::Mp3, sources), Tags(9, u"Only v2"_s, u"Only v1"_s, {}, -1, {}));
}

TEST_F(Mp3FixtureTest, FfmpegId3v24Tags) {
  const QString out = s_dir->filePath(u"ff.mp3"_s);
  // The track text is " 7 /12": the part before the slash is " 7 ", which is a number only after
  // trimming, because the number rule refuses a blank at the end.
  ASSERT_TRUE(fx::Ffmpeg({u"-i"_s, s_wav,
      u"-metadata"_s, u"title=Jóga"_s, u"-metadata"_s, u"date=2004-05-01"_s, u"-metadata"_s, u"track= 7 /12"_s,
      u"-id3v2_version"_s, u"4"_s, out}));
  const TTags tags = ImportTags(StreamType::Mp3, SourcesOfMp3(ReadAll(out)));
  // The year of a version 2.4 recording time is its year part.
  EXPECT_EQ(tags, Tags(7, u"Jóga"_s, {}, {}, 2004, {}));
}

TEST_F(Mp3FixtureTest, BrokenFrameKeepsWhatCameBeforeAndStillUsesId3v1) {
  const QByteArray file = Lame(u"b.mp3"_s, QStringList{u"--add-id3v2"_s} + FullTags());
  TagSources sources = SourcesOfMp3(file);
  // Give the album frame a size far beyond the block: parsing stops there.
  const qsizetype album = sources.Id3v2.indexOf("TALB");
  // indexOf gives -1 when there is no such frame. The write below would then land on byte 3, the
  // version in the block header, and the test would check something quite different.
  ASSERT_GT(album, 0);
  // A frame header is a four-byte name followed by a four-byte size, highest byte first, so this
  // is the top byte of the size. Read as plain bytes it now claims over two billion, and read with
  // seven bits per byte still more than 260 million.
  sources.Id3v2[album + 4] = '\x7f';
  const TTags tags = ImportTags(StreamType::Mp3, sources);
  // Both blocks were written from the same values, so these checks show that the fields are
  // complete, not which block each one came from.
  EXPECT_EQ(tags.Title, u"Jóga"_s);
  EXPECT_EQ(tags.Artist, u"Björk"_s);
  EXPECT_EQ(tags.Album, u"Homogenic"_s);  // from ID3v1 now
  EXPECT_EQ(tags.Year, 2004);
}

// ---- hostile blocks never crash or hang ----

QByteArray Id3v2Header(std::uint32_t size, char version = 3) {
  // Writes the ten header bytes: marker, version, a zero revision, zero flags, and the size in
  // four bytes of seven bits each. A size of 257 becomes 00 00 02 01, since 2 x 128 + 1 = 257. The
  // largest size that fits is 0x0FFFFFFF; higher bits would be dropped.
  QByteArray h("ID3", 3);
  h.append(version).append('\0').append('\0');
  for (int shift = 21; shift >= 0; shift -= 7) h.append(static_cast<char>((size >> shift) & 0x7F));
  return h;
}

// The size counts the text plus one byte for the encoding, where zero means Latin-1; the two zeros
// before that are the frame flags. "Kept" thus has size 5 and the frame takes 15 bytes. The size
// is written in plain bytes, as version 2.3 wants it. Version 2.4 uses seven bits per byte, which
// is the same for sizes below 128, so longer texts would need another form there.
QByteArray TextFrame(const char* id, const QByteArray& latin1) {
  QByteArray f(id, 4);
  const auto size = static_cast<std::uint32_t>(latin1.size() + 1);
  for (int shift = 24; shift >= 0; shift -= 8) f.append(static_cast<char>((size >> shift) & 0xFF));
  f.append('\0').append('\0').append('\0').append(latin1);
  return f;
}

TEST(HostileId3v2, SizePastTheEndKeepsTheFramesThatArePresent) {
  TagSources sources;
  // The block is 25 bytes long while its header claims 268,435,455 after the header. The good
  // frame has to count all the same, and the artist it lacks comes from ID3v1.
  sources.Id3v2 = Id3v2Header(0x0FFFFFFF) + TextFrame("TIT2", "Kept");
  sources.Id3v1 = Id3v1("v1 title", "v1 artist");
  const TTags tags = ImportTags(StreamType::Mp3, sources);
  EXPECT_EQ(tags.Title, u"Kept"_s);
  EXPECT_EQ(tags.Artist, u"v1 artist"_s);
}

TEST(HostileId3v2, BlockLengthIsTheHeaderSizePlusTen) {
  EXPECT_EQ(vt::audio::Id3v2BlockLength(Id3v2Header(0)), 10);
  EXPECT_EQ(vt::audio::Id3v2BlockLength(Id3v2Header(0x0FFFFFFF)), 10 + 0x0FFFFFFF);
  // Even counted to its last byte this literal has nine bytes, one short of a header.
  EXPECT_EQ(vt::audio::Id3v2BlockLength("ID3\x03\0\0\0\0\x01"), std::nullopt);
  // The explicit length keeps the zero bytes in the array, so this is a full ten-byte header in
  // which the marker alone is wrong.
  EXPECT_EQ(vt::audio::Id3v2BlockLength(QByteArray("ID4\x03\0\0\0\0\x01\x01", 10)), std::nullopt);
}

TEST(HostileId3v2, OnlyTheBlocksBytesAreRead) {
  TagSources sources;
  const QByteArray frame = TextFrame("TIT2", "Inside");
  // The header covers the first frame only; a frame after the block must not be seen.
  sources.Id3v2 = Id3v2Header(static_cast<std::uint32_t>(frame.size())) + frame + TextFrame("TPE1", "Outside");
  const TTags tags = ImportTags(StreamType::Mp3, sources);
  EXPECT_EQ(tags.Title, u"Inside"_s);
  EXPECT_TRUE(tags.Artist.isEmpty());
}

TEST(HostileId3v2, DegenerateBlocksGiveEmptyTags) {
  // In order: a block of no length, a size of 5 with nothing behind it, version 2.4 with 64 bytes
  // of FF outside its zero length, version 2.2 filled with zeros, the bare marker, and no bytes at
  // all.
  const QList<QByteArray> blocks = {Id3v2Header(0), Id3v2Header(5), Id3v2Header(0, 4) + QByteArray(64, '\xff'),
                                    Id3v2Header(20, 2) + QByteArray(20, '\0'), QByteArray("ID3"), QByteArray()};
  for (const QByteArray& block : blocks) {
    TagSources sources;
    sources.Id3v2 = block;
    EXPECT_EQ(ImportTags(StreamType::Mp3, sources), TTags{});
  }
}

// Whatever follows a good frame, the frame counts and ID3v1 fills what is left.
TEST(HostileId3v2, RandomBytesAfterAGoodFrame) {
  // The fixed seed gives the same 300 blocks on each run, so a round that fails can be repeated by
  // its number.
  QRandomGenerator random(4711);
  for (int round = 0; round < 300; ++round) {
    QByteArray body(static_cast<qsizetype>(random.bounded(2000)), '\0');
    for (char& c : body) c = static_cast<char>(random.bounded(256));
    const QByteArray frames = TextFrame("TIT2", "Kept") + body;
    TagSources sources;
    // The header always covers the good frame; what it claims beyond is random.
    const auto size = static_cast<std::uint32_t>(15 + random.bounded(4000));
    // Rounds alternate between versions 2.3 and 2.4. The good frame's size is 5, which both
    // versions read alike.
    sources.Id3v2 = Id3v2Header(size, static_cast<char>(3 + round % 2)) + frames;
    sources.Id3v1 = Id3v1("v1 title", "v1 artist", "v1 album", "1999", "v1 comment");
    const TTags tags = ImportTags(StreamType::Mp3, sources);
    SCOPED_TRACE(round);
    EXPECT_EQ(tags.Title, u"Kept"_s);
    // What the random frames did not fill, ID3v1 does: nothing is left empty.
    EXPECT_FALSE(tags.Artist.isEmpty());
    EXPECT_FALSE(tags.Album.isEmpty());
    EXPECT_FALSE(tags.Comment.isEmpty());
    EXPECT_NE(tags.Year, -1);
  }
}

// The year text is a whole number; a date gives its year; a year before the common era is none.
TEST(Id3v2Year, SignedYearsAndDates) {
  struct Case {
    char version;
    const char* frame;
    QByteArray text;
    int year;
  };
  // Version 2.3 keeps the year in TYER, version 2.4 in TDRC. "-5" is a valid whole number and
  // still gives -1, so the sign is judged after the parsing; "+12" is taken as the year 12.
  const Case cases[] = {{3, "TYER", "-5", -1},       {4, "TDRC", "-5", -1},   {3, "TYER", "2004", 2004},
                        {4, "TDRC", "2004-05-01", 2004}, {4, "TDRC", "+12", 12}, {3, "TYER", "20x4", -1}};
  for (const Case& c : cases) {
    TagSources sources;
    const QByteArray frame = TextFrame(c.frame, c.text);
    sources.Id3v2 = Id3v2Header(static_cast<std::uint32_t>(frame.size()), c.version) + frame;
    EXPECT_EQ(ImportTags(StreamType::Mp3, sources).Year, c.year) << c.frame << " " << c.text.constData();
  }
}

}  // namespace
