/*
 * Runs the loading and saving of preferences on real files in temporary folders and compares the
 * values read back or the exact bytes left on disk. Most tests follow one path: bytes are written
 * by hand, loaded into a Preferences value, changed in memory, saved by one of three save
 * functions, then read again. Each save function writes its own group of keys, so several tests
 * also check what a save must leave as it was: other keys, other sections, the encoding and bytes
 * that are not UTF-8. The later tests cover how the file is located, how the user's folders come
 * from the environment, and how the list of destination folders is encoded, decoded and reordered.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include "support/byte_names.h"
#include "support/test_label.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <random>

#include "core/file_name_bytes.h"
#include "core/ini_file.h"
#include "core/preferences.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vt::core;
using namespace Qt::StringLiterals;

// A file that cannot be opened is recorded as a failure but does not stop the test. The caller
// then gets an empty array, so its own comparison usually fails as well.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

// WriteOnly truncates, so a second call on the same path replaces the old content. The folder must
// exist already, as QFile creates none. A failed ASSERT leaves only this helper; the calling test
// runs on.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The encoder adds no byte-order mark by default, so the mark is put in front by hand: "A" becomes
// FF FE 41 00. Callers that need the bare text cut the first two bytes off again.
QByteArray Utf16(const QString& text) {
  QStringEncoder enc(QStringEncoder::Utf16LE);
  return QByteArray("\xFF\xFE", 2) + QByteArray(enc(text));
}

// googletest builds a new fixture object for each test, so each one starts with an empty folder
// that goes away with m_dir. Path() only forms a name; a test that needs the file has to write it.
class PreferencesTest : public testing::Test {
 protected:
  QString Path(const QString& name = QStringLiteral("Velotool.ini")) const { return m_dir.filePath(name); }
  QTemporaryDir m_dir;
};

// The loaded value records the path it was asked for, so IniPath is set before the two are
// compared. That comparison would hold for whatever defaults the struct has, which is why three of
// them are also pinned by number. The last check shows that loading alone writes no file.
TEST_F(PreferencesTest, MissingFileGivesDefaultsAndCreatesNothing) {
  const Preferences p = LoadPreferences(Path());
  Preferences expected;
  expected.IniPath = Path();
  EXPECT_EQ(p, expected);
  EXPECT_EQ(p.OverlapLength, 8);
  EXPECT_TRUE(p.Conversion.CreatePlaylist);
  EXPECT_EQ(p.Conversion.MP3Bitrate, 8);
  EXPECT_FALSE(QFile::exists(Path()));
}

struct LoadCase {
  const char* label;
  const char* line;
  // Turns the field under test into an int, so that one table can hold enums, flags, numbers and
  // decimals.
  std::function<int(const Preferences&)> field;
  int expected;
};
class LoadValueTest : public PreferencesTest, public testing::WithParamInterface<LoadCase> {};
// The file holds just the one line of the case, so a refused value and a missing key lead to the
// same result, the default.
TEST_P(LoadValueTest, Reads) {
  WriteAll(Path(), QByteArray("[Preferences]\r\n") + GetParam().line + "\r\n");
  EXPECT_EQ(GetParam().field(LoadPreferences(Path())), GetParam().expected);
}
// Both "$3" and "0x10" are hexadecimal and give 3 and 16. A number out of range is replaced by the
// default, not moved to the nearest limit: MP3Bitrate=99 gives 8, and OverwritingOption=4 gives 0
// although 3 is accepted. SequenceLength has no such lower limit at zero, so -5 stays. For the
// flag, 0 gives 0, while 2 and a word both give 1. LongestPause is multiplied by ten before the
// cut to int, so 1.5 is compared as 15 and the default 0.5 as 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadValueTest,
    testing::Values(
        LoadCase{"bitrate_out_of_range", "MP3Bitrate=99", [](auto& p) { return p.Conversion.MP3Bitrate; }, 8},
        LoadCase{"bitrate_in_range", "MP3Bitrate=13", [](auto& p) { return p.Conversion.MP3Bitrate; }, 13},
        LoadCase{"format_negative", "OutputFormat=-1", [](auto& p) { return static_cast<int>(p.Conversion.OutputFormat); }, 0},
        LoadCase{"format_hex", "OutputFormat=$3", [](auto& p) { return static_cast<int>(p.Conversion.OutputFormat); }, 3},
        LoadCase{"overlap_hex", "OverlapLength=0x10", [](auto& p) { return p.OverlapLength; }, 16},
        LoadCase{"engine_hq", "TimeStretchEngine=1", [](auto& p) { return static_cast<int>(p.TimeStretchEngine); }, 1},
        LoadCase{"engine_over", "TimeStretchEngine=2", [](auto& p) { return static_cast<int>(p.TimeStretchEngine); }, 0},
        LoadCase{"engine_negative", "TimeStretchEngine=-1", [](auto& p) { return static_cast<int>(p.TimeStretchEngine); }, 0},
        LoadCase{"engine_word", "TimeStretchEngine=hq", [](auto& p) { return static_cast<int>(p.TimeStretchEngine); }, 0},
        LoadCase{"overlap_word", "OverlapLength=ten", [](auto& p) { return p.OverlapLength; }, 8},
        LoadCase{"sequence_negative_kept", "SequenceLength=-5", [](auto& p) { return p.SequenceLength; }, -5},
        LoadCase{"key_case", "seekwindow=30", [](auto& p) { return p.SeekWindow; }, 30},
        LoadCase{"blanks_around", "SeekWindow = 30 ", [](auto& p) { return p.SeekWindow; }, 30},
        LoadCase{"playlist_word", "CreatePlaylist=word", [](auto& p) { return int(p.Conversion.CreatePlaylist); }, 1},
        LoadCase{"playlist_two", "CreatePlaylist=2", [](auto& p) { return int(p.Conversion.CreatePlaylist); }, 1},
        LoadCase{"playlist_zero", "CreatePlaylist=0", [](auto& p) { return int(p.Conversion.CreatePlaylist); }, 0},
        LoadCase{"overwrite_max", "OverwritingOption=3", [](auto& p) { return static_cast<int>(p.Conversion.OverwritingOption); }, 3},
        LoadCase{"overwrite_over", "OverwritingOption=4", [](auto& p) { return static_cast<int>(p.Conversion.OverwritingOption); }, 0},
        LoadCase{"aac_over", "AACQuantizationQuality=19", [](auto& p) { return p.Conversion.AACQuantizationQuality; }, 9},
        // Decimals are read with "." and out of range give the default; values in tenths here.
        LoadCase{"pause_decimal", "LongestPause=1.5", [](auto& p) { return int(p.Conversion.LongestPause * 10); }, 15},
        LoadCase{"pause_comma", "LongestPause=1,5", [](auto& p) { return int(p.Conversion.LongestPause * 10); }, 5},
        LoadCase{"pause_over", "LongestPause=9", [](auto& p) { return int(p.Conversion.LongestPause * 10); }, 5},
        LoadCase{"loudness", "LoudnessTarget=-23", [](auto& p) { return int(p.Conversion.LoudnessTarget); }, -23},
        LoadCase{"loudness_over", "LoudnessTarget=2", [](auto& p) { return int(p.Conversion.LoudnessTarget); }, -16},
        LoadCase{"ceiling_over", "TruePeakCeiling=1", [](auto& p) { return int(p.Conversion.TruePeakCeiling); }, -1},
        LoadCase{"speech", "StretchContent=1", [](auto& p) { return static_cast<int>(p.StretchContent); }, 1},
        LoadCase{"content_over", "StretchContent=2", [](auto& p) { return static_cast<int>(p.StretchContent); }, 0}),
    vt::test::LabelOf());

// The same key name under another section must not leak in: OverlapLength stays at its default 8,
// not 20. The section wanted is found although it is not the first, and bare "\n" line ends are
// accepted.
TEST_F(PreferencesTest, OtherSectionIsNotRead) {
  WriteAll(Path(), "[Other]\nOverlapLength=20\n[Preferences]\nSeekWindow=3\n");
  const Preferences p = LoadPreferences(Path());
  EXPECT_EQ(p.OverlapLength, 8);
  EXPECT_EQ(p.SeekWindow, 3);
}

// The value written has 3001 characters, the slash and 3000 letters; the first 2047 are kept and
// the load still succeeds.
TEST_F(PreferencesTest, LongStringIsCutTo2047Characters) {
  WriteAll(Path(), "[Preferences]\nLastAddedDirectory=/" + QByteArray(3000, 'a') + "\n");
  EXPECT_EQ(LoadPreferences(Path()).LastAddedDirectory.size(), 2047);
}

// No file exists until the first save. Three saves follow, and each has to keep the keys written
// by the ones before it, or the comparison of the whole struct at the end fails. The folder names
// contain the list delimiter and the quote character, so they come back only if the quoting works
// in both directions.
TEST_F(PreferencesTest, FirstSaveCreatesUtf16FileThatLoadsBack) {
  Preferences p = LoadPreferences(Path());
  p.Conversion.DestFolders = {QStringLiteral("/music/a;b"), QStringLiteral("/q\"uote\"/x"), QStringLiteral("/plain dir")};
  p.Conversion.OutputFormat = OutputFormatKind::AAC;
  p.Conversion.NormalizeVolume = true;
  p.Conversion.ShortenPauses = true;
  p.Conversion.LongestPause = 0.75;
  p.Conversion.PauseThreshold = -35.5;
  p.Conversion.NormalizeLoudness = true;
  p.Conversion.LoudnessTarget = -19;
  p.Conversion.TruePeakCeiling = -2;
  p.SequenceLength = 40;
  p.TimeStretchEngine = TimeStretchEngine::HighQuality;
  p.StretchContent = StretchContent::Speech;
  SaveConversionPreferences(p);
  SaveTimeStretchPreferences(p);
  p.LastAddedDirectory = QStringLiteral("/home/ü/Musik");
  SaveLastAddedDirectory(p);

  const QByteArray bytes = ReadAll(Path());
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  // Utf16() puts a mark in front, but the file has its mark only at the start, so the two bytes
  // are cut off before searching.
  EXPECT_TRUE(bytes.contains(Utf16(QStringLiteral("[Preferences]\r\n")).mid(2)));
  EXPECT_EQ(LoadPreferences(Path()), p);
}

// A save rewrites only the keys of its own group, in place, and adds missing ones at the end of
// the section. The comment line, the unknown key and the other section have to survive.
TEST_F(PreferencesTest, EachSaveGroupLeavesTheOtherAlone) {
  const QByteArray original =
      "; my notes\r\n[Preferences]\r\nOverlapLength=0x10\r\nMP3Bitrate=3\r\nCustom=keep me\r\n\r\n[Other]\r\nA=1\r\n";
  WriteAll(Path(), original);
  Preferences p = LoadPreferences(Path());
  p.Conversion.MP3Bitrate = 5;
  p.OverlapLength = 99;  // changed in memory only; the conversion save must not write it
  SaveConversionPreferences(p);
  const QString text = QString::fromUtf8(ReadAll(Path()));
  // OverlapLength keeps its hexadecimal spelling 0x10, which shows that the line was left alone
  // and not written again from the number 16.
  EXPECT_TRUE(text.startsWith(QStringLiteral("; my notes\r\n[Preferences]\r\nOverlapLength=0x10\r\nMP3Bitrate=5\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("Custom=keep me\r\n")));
  // The added keys stand before the blank line that separates the sections, so [Other] still
  // follows it unchanged.
  EXPECT_TRUE(text.contains(QStringLiteral("NormalizeVolume=0\r\nShortenPauses=0\r\nLongestPause=0.5\r\n"
                                           "PauseThreshold=-40\r\nNormalizeLoudness=0\r\nLoudnessTarget=-16\r\n"
                                           "TruePeakCeiling=-1\r\n\r\n[Other]\r\nA=1\r\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("SequenceLength")));

  // Now the group that owns OverlapLength is saved, so the 99 held in memory so far reaches the
  // file, while the bitrate written by the first save stays 5. LastAddedDirectory belongs to
  // neither group and must not turn up.
  SaveTimeStretchPreferences(p);
  const Preferences back = LoadPreferences(Path());
  EXPECT_EQ(back.OverlapLength, 99);
  EXPECT_EQ(back.Conversion.MP3Bitrate, 5);
  EXPECT_FALSE(QString::fromUtf8(ReadAll(Path())).contains(QStringLiteral("LastAddedDirectory")));
}

// A file that starts with the UTF-16 mark is written back as UTF-16. The unknown key in front of
// SeekWindow keeps its place and its non-ASCII text, and the new value replaces the old one on the
// same line.
TEST_F(PreferencesTest, Utf16FileKeepsEncodingAndHandAddedKey) {
  WriteAll(Path(), Utf16(QStringLiteral("[Preferences]\r\nHandAdded=Grüße\r\nSeekWindow=1\r\n")));
  Preferences p = LoadPreferences(Path());
  EXPECT_EQ(p.SeekWindow, 1);
  p.SeekWindow = 2;
  SaveTimeStretchPreferences(p);
  const QByteArray bytes = ReadAll(Path());
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  // This decoder is told the byte order, so it gets the bytes after the mark.
  QStringDecoder dec(QStringDecoder::Utf16LE);
  const QString text = dec(bytes.mid(2));
  EXPECT_TRUE(text.startsWith(QStringLiteral("[Preferences]\r\nHandAdded=Grüße\r\nSeekWindow=2\r\n")));
  EXPECT_EQ(LoadPreferences(Path()).SeekWindow, 2);
}

// Extra byte-order marks before the first line (the INI fuzz target's find) are no part of it.
struct MarksCase {
  const char* label;
  QByteArray bytes;
};
// googletest finds this overload by argument-dependent lookup and prints the short label where it
// would otherwise dump the bytes of the case.
void PrintTo(const MarksCase& c, std::ostream* os) { *os << c.label; }
class RepeatedMarksTest : public PreferencesTest, public testing::WithParamInterface<MarksCase> {};
// A mark left in front of "[Preferences]" would keep that line from being recognised as the
// section header, and 17 would not be found. After the save the value is read in two ways, through
// LoadPreferences and straight from the parsed INI bytes, so the key must also stand in the right
// section.
TEST_P(RepeatedMarksTest, KeepTheSavedValues) {
  WriteAll(Path(), GetParam().bytes);
  Preferences p = LoadPreferences(Path());
  EXPECT_EQ(p.SeekWindow, 17);
  p.SeekWindow = 12;
  SaveTimeStretchPreferences(p);
  EXPECT_EQ(LoadPreferences(Path()).SeekWindow, 12);
  const IniFile again = IniFile::FromBytes(ReadAll(Path()));
  EXPECT_EQ(again.Value(u"Preferences"_s, u"SeekWindow"_s), u"12"_s);
}
const QString kMarkedText = u"[Preferences]\r\nSeekWindow=17\r\n"_s;
// Utf16() already adds one mark, so two extra bytes make two marks and four make three. The UTF-8
// case spells out both of its three-byte marks.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedMarksTest,
    testing::Values(MarksCase{"utf16_two_marks", QByteArray("\xFF\xFE", 2) + Utf16(kMarkedText)},
                    MarksCase{"utf16_three_marks", QByteArray("\xFF\xFE\xFF\xFE", 4) + Utf16(kMarkedText)},
                    MarksCase{"utf8_two_marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + kMarkedText.toUtf8()}),
    vt::test::LabelOf());

// A lone \xE9 or \xFF, and \xC3 followed by "(", are not valid UTF-8. Decoding such lines to text
// and encoding them again would put U+FFFD in their place, so the expected bytes reuse the same
// array that was written.
TEST_F(PreferencesTest, LinesThatAreNoUtf8AreKeptByteForByte) {
  // Written by an editor in another 8-bit code page: only the saved keys may change.
  const QByteArray before = "[Other]\r\nName=Caf\xE9 \xFF\r\n[Preferences]\r\nNote=\xC3(\r\n";
  WriteAll(Path(), before + "SeekWindow=1\r\n");
  Preferences p = LoadPreferences(Path());
  EXPECT_EQ(p.SeekWindow, 1);
  p.SeekWindow = 2;
  SaveTimeStretchPreferences(p);
  // SeekWindow is replaced where it stands. The other four keys of the group were missing and
  // follow it with the values held in memory, such as the default 8 for OverlapLength.
  EXPECT_EQ(ReadAll(Path()), before + "SeekWindow=2\r\nSequenceLength=0\r\nOverlapLength=8\r\nTimeStretchEngine=0\r\n"
                                "StretchContent=0\r\n");
}

// A hand-written UTF-8 file (no FF FE mark) naming a destination that is not UTF-8: that folder
// is read, and saving another one keeps its bytes too (the run wrote into "Ziel-\xEF\xBF\xBD").
TEST_F(PreferencesTest, HandWrittenUtf8FileKeepsTheDestinationsBytes) {
  // The literal is split before "e" because a hexadecimal escape takes in as many hex digits as
  // follow: "\x9Fe" would be read as one escape.
  WriteAll(Path(), "[Preferences]\nDestFolders=/m/Ziel-\xE9;/m/Gr\xC3\xBC\xC3\x9F" "e\n");
  Preferences p = LoadPreferences(Path());
  ASSERT_EQ(p.Conversion.DestFolders.size(), 2);
  // The QString made from the odd byte has to give exactly that byte back when it is encoded as a
  // file name.
  EXPECT_EQ(EncodeFileName(p.Conversion.DestFolders[0]), QByteArray("/m/Ziel-\xE9"));
  EXPECT_EQ(p.Conversion.DestFolders[1], u"/m/Grüße"_s);
  // The new folder goes to the head, so the line is expected to list Neu, Ziel and Grüße in that
  // order: two names that are not UTF-8 and one that is.
  PromoteDestFolder(p.Conversion.DestFolders, DecodeFileName("/m/Neu-\xFC"));
  SaveConversionPreferences(p);
  EXPECT_TRUE(ReadAll(Path()).contains("DestFolders=/m/Neu-\xFC;/m/Ziel-\xE9;/m/Gr\xC3\xBC\xC3\x9F" "e\n"))
      << ReadAll(Path()).toStdString();
  EXPECT_EQ(LoadPreferences(Path()).Conversion.DestFolders, p.Conversion.DestFolders);
}

// The last line has no line end, so one must be added before the new header; otherwise the two
// would run together as "A=1[Preferences]". The added lines use "\n" like the rest of the file,
// not "\r\n".
TEST_F(PreferencesTest, SectionAddedWhenMissing) {
  WriteAll(Path(), "[Other]\nA=1");  // no final line end
  Preferences p = LoadPreferences(Path());
  p.LastAddedDirectory = QStringLiteral("/x");
  SaveLastAddedDirectory(p);
  EXPECT_EQ(ReadAll(Path()), QByteArray("[Other]\nA=1\n[Preferences]\nLastAddedDirectory=/x\n"));
}

// The permission is taken away only after the content is written, since the helper needs to open
// the file for writing. The failed save leaves both sides as they were: 5 in memory and 1 on disk.
TEST_F(PreferencesTest, FailedSaveChangesNothing) {
  WriteAll(Path(), "[Preferences]\nSeekWindow=1\n");
  QFile::setPermissions(Path(), QFileDevice::ReadOwner);
  Preferences p = LoadPreferences(Path());
  p.SeekWindow = 5;
  SaveTimeStretchPreferences(p);
  EXPECT_EQ(p.SeekWindow, 5);
  // Root too: a file without write permission is read-only, whoever runs the program.
  EXPECT_EQ(ReadAll(Path()), QByteArray("[Preferences]\nSeekWindow=1\n"));
}

// The folders above the file do not exist. The save must neither throw, which would fail the test,
// nor leave a file there.
TEST_F(PreferencesTest, SaveIntoMissingFolderIsSilent) {
  Preferences p;
  p.IniPath = m_dir.filePath(QStringLiteral("no/such/dir/Velotool.ini"));
  SaveConversionPreferences(p);
  EXPECT_FALSE(QFile::exists(p.IniPath));
}

// A new file holds just the two mark bytes, with no section yet. The second half shows that an
// existing file is not touched, even one like "x" that has no mark.
TEST_F(PreferencesTest, EnsureCreatesOnlyTheMark) {
  EnsurePreferencesFile(Path());
  EXPECT_EQ(ReadAll(Path()), QByteArray("\xFF\xFE", 2));
  WriteAll(Path(), "x");
  EnsurePreferencesFile(Path());
  EXPECT_EQ(ReadAll(Path()), QByteArray("x"));
}

// The fixed seed gives the same junk in each run, so a failing round can be repeated. Each round
// has 1 to 4000 random bytes; even rounds get the UTF-16 mark in front and odd ones do not, so
// both ways of decoding are tried.
TEST_F(PreferencesTest, HostileBytesGiveDefaults) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    QByteArray junk(1 + static_cast<int>(rng() % 4000), '\0');
    for (char& c : junk) c = static_cast<char>(rng());
    if (round % 2 == 0) junk.prepend("\xFF\xFE");
    if (round % 5 == 0) junk.chop(1);  // odd UTF-16 length
    WriteAll(Path(), junk);
    const Preferences p = LoadPreferences(Path());
    // Random bytes might by chance form a valid line, so the check asks for a value within the
    // range 0 to 3, not for the default itself.
    EXPECT_GE(static_cast<int>(p.Conversion.OutputFormat), 0);
    EXPECT_LE(static_cast<int>(p.Conversion.OutputFormat), 3);
  }
}

// The files are added from the weakest place to the strongest, while the earlier ones stay. Each
// call therefore has to prefer the new file over those still present: per-user folder, then beside
// the program, then the current folder.
TEST(LocatePreferencesFile, FollowsTheThreeRules) {
  QTemporaryDir root;
  const QString cwd = root.filePath(QStringLiteral("cwd"));
  const QString bin = root.filePath(QStringLiteral("bin"));
  const QString config = root.filePath(QStringLiteral("config"));
  // The config folder is deliberately not made here, so that finding it later proves that the
  // lookup created it. Writing the per-user file further down relies on that too.
  QDir().mkpath(cwd);
  QDir().mkpath(bin);
  const QString program = bin + QStringLiteral("/velotool");

  // Rule 3: nothing exists yet; the per-user folder is created, the file is not.
  const QString perUser = config + QStringLiteral("/Brenvik/Velotune Pro/Velotool.ini");
  EXPECT_EQ(LocatePreferencesFile(cwd, program, config), perUser);
  EXPECT_TRUE(QFileInfo(perUser).dir().exists());
  EXPECT_FALSE(QFile::exists(perUser));

  // Rule 2 wins over rule 3, rule 1 over both.
  WriteAll(perUser, "");
  WriteAll(bin + QStringLiteral("/velotool.ini"), "");
  EXPECT_EQ(LocatePreferencesFile(cwd, program, config), bin + QStringLiteral("/velotool.ini"));
  WriteAll(cwd + QStringLiteral("/Velotool.ini"), "");
  EXPECT_EQ(LocatePreferencesFile(cwd, program, config), cwd + QStringLiteral("/Velotool.ini"));

  // A program with an extension has it replaced.
  WriteAll(bin + QStringLiteral("/tool.ini"), "");
  // The current folder given here does not exist, so the program's own name decides. velotool.ini
  // lies in the same folder, yet tool.bin must lead to tool.ini.
  EXPECT_EQ(LocatePreferencesFile(root.filePath(QStringLiteral("none")), bin + QStringLiteral("/tool.bin"), config),
            bin + QStringLiteral("/tool.ini"));
}

// The preferences file in a folder whose bytes are not UTF-8, at each of the three places:
// found there, saved there and read back, with a destination folder that is not UTF-8 either,
// and no folder beside it named with U+FFFD instead of the bytes.
struct PlaceCase {
  const char* label;
  int place;  // 1 current folder, 2 beside the program, 3 per-user folder
};

class PreferencesInAFolderNotUtf8 : public testing::TestWithParam<PlaceCase> {
 protected:
  // Clears the folder before m_dir is destroyed, whose own removal works with QString names and
  // may not reach an entry that is not UTF-8.
  void TearDown() override { vt::test::RemoveBelow(m_root); }



  QTemporaryDir m_dir;
  // Initialised from m_dir and therefore declared after it, as members are built in the order of
  // their declaration. The tests append raw bytes to it.
  QByteArray m_root = QFile::encodeName(m_dir.path());
};

// Only the place under test lies in the folder with the odd byte. The other two point into
// "plain", which holds no preferences file, so the lookup cannot stop there.
TEST_P(PreferencesInAFolderNotUtf8, IsFoundSavedAndReadBack) {
  const int place = GetParam().place;
  const QByteArray folder = m_root + "/Ordner-\xE9";
  const QByteArray other = m_root + "/plain";
  ASSERT_EQ(::mkdir(other.constData(), 0755), 0);
  // The per-user folder is left for the lookup to create, so its name has to pass through the
  // program with the byte intact. At the other two places the folder must exist first, as a file
  // is put into it below.
  if (place != 3) {
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  }
  const QByteArray cwd = place == 1 ? folder : other;
  const QByteArray program = (place == 2 ? folder : other) + "/velotool";
  const QByteArray config = place == 3 ? folder : other + "/config";
  // The current folder is searched for "Velotool.ini" with a capital, while the name beside the
  // program comes from "velotool" and is lower case.
  QByteArray expected = place == 1 ? folder + "/Velotool.ini" : folder + "/velotool.ini";
  if (place == 3) expected = folder + "/Brenvik/Velotune Pro/Velotool.ini";
  if (place != 3) {  // as the program makes it
    // The file is made with system calls on the raw bytes, so the set-up does not depend on the
    // name conversion under test. Its two mark bytes make it UTF-16, so the destination folder's
    // odd bytes must also survive being stored in that encoding.
    const int fd = ::open(expected.constData(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "\xFF\xFE", 2), 2);
    ::close(fd);
  }

  Preferences p = LoadPreferences(LocatePreferencesFile(DecodeFileName(cwd), DecodeFileName(program), DecodeFileName(config)));
  EXPECT_EQ(EncodeFileName(p.IniPath), expected);
  const QString destination = DecodeFileName(m_root + "/Ausgabe-\xE9t\xE9");
  p.Conversion.DestFolders = {destination, QStringLiteral("/plain")};
  p.SeekWindow = 21;
  SaveConversionPreferences(p);
  SaveTimeStretchPreferences(p);

  // Reads from the expected byte path, not from p.IniPath, so a save that went to a differently
  // named folder would show up.
  EXPECT_EQ(IniFile::FromBytes(vt::test::FileContent(expected)).Value(u"Preferences"_s, u"SeekWindow"_s), u"21"_s);
  const Preferences back = LoadPreferences(p.IniPath);
  EXPECT_EQ(back.SeekWindow, 21);
  EXPECT_EQ(back.Conversion.DestFolders, p.Conversion.DestFolders)
      << DisplayFileName(back.Conversion.DestFolders.join(u';')).toStdString();
  // Exactly two entries may exist: a folder created with U+FFFD in its name would be a third. The
  // extra parentheses keep the macro from splitting the braced list at its comma.
  EXPECT_EQ(vt::test::FolderEntries(m_root), (QList<QByteArray>{"Ordner-\xE9", "plain"}));
}

INSTANTIATE_TEST_SUITE_P(Places, PreferencesInAFolderNotUtf8,
                         testing::Values(PlaceCase{"current_folder", 1}, PlaceCase{"beside_the_program", 2},
                                         PlaceCase{"per_user_folder", 3}),
                         vt::test::LabelOf());

// The per-user folders come from the environment with their bytes: a home folder that is not
// UTF-8 is that folder, not one with U+FFFD in its name.
struct UserFolderCase {
  const char* label;
  const char* xdgConfig;  // nullptr = unset
  const char* xdgData;
  const char* home;
  const char* config;     // UserConfigHome()
  const char* data;       // UserDataHome()
};
// Environment variables belong to the whole process, so the three that a case changes are saved
// before it and put back after it; otherwise later tests would see the last case's folders.
class UserFoldersTest : public testing::TestWithParam<UserFolderCase> {
 protected:
  void SetUp() override {
    for (const char* name : kNames) m_saved.append(qgetenv(name));
  }
  void TearDown() override {
    // qgetenv returns a null array for an unset variable and an empty one for a variable set to
    // nothing. Testing isNull() keeps the two apart, so an unset variable is unset again. The loop
    // runs over the saved values, which stand in the order of kNames.
    for (qsizetype i = 0; i < m_saved.size(); ++i) Set(kNames[i], m_saved[i].isNull() ? nullptr : m_saved[i].constData());
  }
  static void Set(const char* name, const char* value) {
    if (value != nullptr) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  static constexpr const char* kNames[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "HOME"};
  QByteArrayList m_saved;
};
TEST_P(UserFoldersTest, KeepTheBytes) {
  const UserFolderCase& c = GetParam();
  Set("XDG_CONFIG_HOME", c.xdgConfig);
  Set("XDG_DATA_HOME", c.xdgData);
  Set("HOME", c.home);
  // "~" stands for the user's folder in the password database.
  const passwd* entry = ::getpwuid(::getuid());
  const QByteArray passwdHome = entry != nullptr ? QByteArray(entry->pw_dir) : QByteArray();
  // Only texts that contain "~" change; the other expected paths are compared as they stand in the
  // table.
  const auto expected = [&](const char* text) { return QByteArray(text).replace("~", passwdHome); };
  // A missing folder becomes an empty string here, so "" in the table means that the function
  // returned no value.
  EXPECT_EQ(EncodeFileName(UserConfigHome().value_or(QString())), expected(c.config));
  EXPECT_EQ(EncodeFileName(UserDataHome().value_or(QString())), expected(c.data));
}
// A slash at the end is dropped: "/home/jos\xE9/" gives "/home/jos\xE9/.config" with one slash
// between the parts. A relative HOME counts as none. In both of those cases the config folder
// falls back to the password database, while the data folder has no value at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserFoldersTest,
    testing::Values(UserFolderCase{"home_only", nullptr, nullptr, "/home/jos\xE9/", "/home/jos\xE9/.config",
                                   "/home/jos\xE9/.local/share"},
                    UserFolderCase{"xdg_folders", "/cfg/K\xF6nfig", "/data/D\xE4ten/", "/home/x", "/cfg/K\xF6nfig",
                                   "/data/D\xE4ten"},
                    UserFolderCase{"plain_utf8", "/cfg/K\xC3\xB6nfig", nullptr, "/home/jos\xC3\xA9",
                                   "/cfg/K\xC3\xB6nfig", "/home/jos\xC3\xA9/.local/share"},
                    // Never "//.config": without HOME the system's record of the user holds.
                    UserFolderCase{"no_home", nullptr, nullptr, nullptr, "~/.config", ""},
                    UserFolderCase{"relative_home", nullptr, nullptr, "home", "~/.config", ""}),
    vt::test::LabelOf());

struct FoldersCase {
  const char* label;
  QStringList folders;
  const char16_t* text;
};
class DestFoldersTest : public testing::TestWithParam<FoldersCase> {};
// Each row is checked in both directions, so its text must be the exact form that encoding
// produces, not merely one that decoding accepts.
TEST_P(DestFoldersTest, EncodesAndDecodes) {
  EXPECT_EQ(EncodeDestFolders(GetParam().folders), QString::fromUtf16(GetParam().text));
  EXPECT_EQ(DecodeDestFolders(QString::fromUtf16(GetParam().text)), GetParam().folders);
}
// An empty list and a list with one empty name must differ, so the second is written as a pair of
// quotes. After "/a;" the delimiter already shows that another name follows, and no quotes are
// needed. A name is quoted if it holds ";" or a quote, and inner quotes are doubled; a blank alone
// does not cause quoting.
INSTANTIATE_TEST_SUITE_P(
    Cases, DestFoldersTest,
    testing::Values(FoldersCase{"empty", {}, u""},
                    FoldersCase{"one_empty", {QString()}, u"\"\""},
                    FoldersCase{"bare", {QStringLiteral("/a b"), QStringLiteral("/c")}, u"/a b;/c"},
                    FoldersCase{"delimiter", {QStringLiteral("/a;b"), QStringLiteral("/c")}, u"\"/a;b\";/c"},
                    FoldersCase{"quote", {QStringLiteral("/say \"hi\"")}, u"\"/say \"\"hi\"\"\""},
                    FoldersCase{"empty_last", {QStringLiteral("/a"), QString()}, u"/a;"}),
    vt::test::LabelOf());

// An opening quote that is never closed takes in the rest of the text. Characters between a
// closing quote and the next delimiter are added to the name, so "/a" followed by x gives "/ax".
TEST(DecodeDestFolders, ToleratesBrokenQuotes) {
  EXPECT_EQ(DecodeDestFolders(QStringLiteral("\"/open")), QStringList{QStringLiteral("/open")});
  EXPECT_EQ(DecodeDestFolders(QStringLiteral("\"/a\"x;/b")), (QStringList{QStringLiteral("/ax"), QStringLiteral("/b")}));
}

// Promoting "/3", which is already listed, only moves it, so the length stays five and nothing is
// lost. Promoting the new "/6" pushes out the last entry, "/1".
TEST(PromoteDestFolder, MovesToHeadAndKeepsFive) {
  QStringList list;
  for (const char* f : {"/1", "/2", "/3", "/4", "/5"}) PromoteDestFolder(list, QString::fromUtf8(f));
  EXPECT_EQ(list, (QStringList{u"/5"_s, u"/4"_s, u"/3"_s, u"/2"_s, u"/1"_s}));
  PromoteDestFolder(list, QStringLiteral("/3"));
  EXPECT_EQ(list, (QStringList{u"/3"_s, u"/5"_s, u"/4"_s, u"/2"_s, u"/1"_s}));
  PromoteDestFolder(list, QStringLiteral("/6"));
  EXPECT_EQ(list, (QStringList{u"/6"_s, u"/3"_s, u"/5"_s, u"/4"_s, u"/2"_s}));
  // Paths are case-sensitive here: another spelling is another folder.
  PromoteDestFolder(list, QStringLiteral("/A"));
  // After both calls the list is /a, /A, /6, /3, /5: the second spelling did not replace the
  // first, and the limit of five pushed out "/2" and "/4".
  PromoteDestFolder(list, QStringLiteral("/a"));
  EXPECT_EQ(list.first(), QStringLiteral("/a"));
  EXPECT_EQ(list.count(QStringLiteral("/A")), 1);
  EXPECT_EQ(list.size(), 5);
}

}  // namespace
