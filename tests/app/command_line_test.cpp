/*
 * Checks how a parameter list becomes a request, changed preferences and warnings, and how "@"
 * list files are read and then deleted or kept. Most tests go through Parse, which runs
 * ParseCommandLine with a scripted front end on fresh preferences and returns the results together
 * in a Parsed. Tests that need a list on disk build on HandOverListTest, which points TMPDIR at a
 * folder of its own, since the place and name of a list decide whether it may be deleted. TMPDIR
 * belongs to the whole process, so the fixture puts it back afterwards. Malformed bytes go
 * straight to DecodeHandOverList, without a file.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include "app/command_line.h"
#include "core/file_name_bytes.h"
#include "support/scripted_front_end.h"
#include "support/test_label.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace vt::app;
using namespace Qt::StringLiterals;

struct Parsed {
  CommandLineRequest Request;
  // Starts out default-constructed, so comparing it with Preferences() shows whether the parser
  // changed anything at all.
  vt::core::Preferences Prefs;
  QStringList Warnings;
};

// Nothing carries over between calls, because each one has its own preferences and front end. The
// separator stands for the locale's decimal sign. The default folder need not exist: it is only
// the base for relative names, so that "song.mp3" becomes "/work/here/song.mp3".
Parsed Parse(const QStringList& parameters, QChar separator = u'.', const QString& cwd = u"/work/here"_s) {
  Parsed out;
  vt::test::ScriptedFrontEnd frontEnd;
  out.Request = ParseCommandLine(parameters, cwd, separator, out.Prefs, frontEnd);
  for (const auto& m : frontEnd.Messages) {
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one. A message of another kind fails the test, yet its text is still
    // collected.
    EXPECT_EQ(m.Kind, vt::core::MessageKind::Warning);
    out.Warnings.append(m.Text);
  }
  return out;
}

// The warning quotes the parameter exactly as given, dashes and letter case included, so the tests
// compare whole texts.
QString Warning(const QString& parameter) { return u"Invalid command line parameter: "_s + parameter; }

TEST(ParseCommandLine, NoParametersGiveAnEmptyRequest) {
  const Parsed p = Parse({});
  EXPECT_FALSE(p.Request.CommandLineRun);
  EXPECT_TRUE(p.Request.PathEntries.empty());
  EXPECT_TRUE(p.Warnings.isEmpty());
  EXPECT_EQ(p.Prefs, vt::core::Preferences());
}

struct RejectCase {
  // Ends up in the test's name, where gtest takes only letters, digits and underscores and wants
  // each name unique within the suite.
  const char* label;
  QString parameter;
  QChar separator;
};
class RejectedParameterTest : public testing::TestWithParam<RejectCase> {};
TEST_P(RejectedParameterTest, WarnsWithTheWholeParameterAndChangesNothing) {
  const Parsed p = Parse({GetParam().parameter}, GetParam().separator);
  // Comparing the whole list demands exactly one warning: a parameter dropped silently fails here,
  // and so does one reported twice.
  EXPECT_EQ(p.Warnings, QStringList{Warning(GetParam().parameter)});
  EXPECT_EQ(p.Prefs, vt::core::Preferences());
  // Speeds are kept in the request, not in the preferences, so the comparison above would not
  // notice a change to them; 0 means unchanged.
  EXPECT_EQ(p.Request.Tempo, 0);
  EXPECT_EQ(p.Request.Pitch, 0);
  EXPECT_EQ(p.Request.Rate, 0);
  EXPECT_FALSE(p.Request.CommandLineRun);
  EXPECT_TRUE(p.Request.PathEntries.empty());
}
// Some values are malformed, others are good numbers out of range. Speeds are changes in percent:
// -96 leaves 4 percent, or 0.04, which is below a twentieth (0.05), and -100 leaves no speed at
// all. Pitch counts semitones, so -61 is one more than five octaves (5 * 12 = 60). "1,5" fails
// only because the separator here is a point.
INSTANTIATE_TEST_SUITE_P(
    Cases, RejectedParameterTest,
    testing::Values(RejectCase{"empty", u""_s, u'.'}, RejectCase{"dash_only", u"-"_s, u'.'},
                    RejectCase{"run_and_more", u"-running"_s, u'.'},
                    RejectCase{"tempo_without_equals", u"-tempo"_s, u'.'},
                    RejectCase{"tempo_other_separator", u"-tempo=1,5"_s, u'.'},
                    RejectCase{"overwrite_unknown", u"-overwrite=always"_s, u'.'},
                    RejectCase{"playlist_two", u"-playlist=2"_s, u'.'},
                    RejectCase{"mono_word", u"-mono=yes"_s, u'.'},
                    RejectCase{"normalize_empty", u"-normalize="_s, u'.'},
                    RejectCase{"tempo_empty", u"-tempo="_s, u'.'},
                    RejectCase{"format_unknown", u"-output_format=alac"_s, u'.'},
                    RejectCase{"dir_empty", u"-output_dir="_s, u'.'},
                    RejectCase{"sequence_negative", u"-sequence_length=-3"_s, u'.'},
                    RejectCase{"sequence_word", u"-sequence_length=abc"_s, u'.'},
                    RejectCase{"seek_fraction", u"--seek_window=1.5"_s, u'.'},
                    RejectCase{"unknown", u"-volume=3"_s, u'.'},
                    // Speeds the time-stretcher cannot take would convert as unchanged.
                    RejectCase{"rate_huge", u"-frequency=1e300"_s, u'.'},
                    RejectCase{"rate_below_a_twentieth", u"-frequency=-96"_s, u'.'},
                    RejectCase{"tempo_standstill", u"-tempo=-100"_s, u'.'},
                    RejectCase{"tempo_huge", u"-tempo=5001"_s, u'.'},
                    RejectCase{"pitch_beyond_five_octaves", u"-pitch=-61"_s, u'.'},
                    RejectCase{"pauses_too_short", u"-shorten_pauses=0.05"_s, u'.'},
                    RejectCase{"pauses_too_long", u"-shorten_pauses=5.5"_s, u'.'},
                    RejectCase{"pauses_word", u"-shorten_pauses=long"_s, u'.'},
                    RejectCase{"pauses_empty", u"-shorten_pauses="_s, u'.'},
                    RejectCase{"loudness_positive", u"-loudness=3"_s, u'.'},
                    RejectCase{"loudness_too_low", u"-loudness=-71"_s, u'.'},
                    RejectCase{"loudness_word", u"-loudness=podcast"_s, u'.'},
                    RejectCase{"content_unknown", u"-content=voice"_s, u'.'},
                    RejectCase{"content_empty", u"-content="_s, u'.'}),
    vt::test::LabelOf());

TEST(ParseCommandLine, KeepsSpeedsBeyondTheSlidersAsGiven) {
  // The pitch is the last one accepted on its side, as -61 is among the rejected cases. A
  // frequency of 1900 means (100 + 1900) / 100 = 20 times the rate. Such values must arrive
  // unclamped.
  const Parsed p = Parse({u"-tempo=150"_s, u"-pitch=-60"_s, u"-frequency=1900"_s});
  EXPECT_TRUE(p.Warnings.isEmpty());
  EXPECT_EQ(p.Request.Tempo, 150);
  EXPECT_EQ(p.Request.Pitch, -60);
  EXPECT_EQ(p.Request.Rate, 1900);
}

TEST(ParseCommandLine, AcceptsEveryKeyword) {
  // Mixes the spellings that must be equal: one dash or two, any letter case, a decimal comma
  // where that is the separator, and an exponent (-2e0 is -2).
  const Parsed p = Parse({u"-RUN"_s, u"--Tempo=12,5"_s, u"-pitch=-2e0"_s, u"-FREQUENCY=10"_s,
                          u"-output_format=m4a"_s, u"-output_dir=/out"_s, u"-sequence_length=40"_s,
                          u"-seek_window=$10"_s, u"-overlap_length=0"_s},
                         u',');
  EXPECT_TRUE(p.Warnings.isEmpty()) << p.Warnings.join(u'\n').toStdString();
  EXPECT_TRUE(p.Request.CommandLineRun);
  EXPECT_EQ(p.Request.Tempo, 12.5);
  EXPECT_EQ(p.Request.Pitch, -2);
  EXPECT_EQ(p.Request.Rate, 10);
  EXPECT_EQ(static_cast<int>(p.Prefs.Conversion.OutputFormat), 2);
  EXPECT_EQ(p.Prefs.Conversion.DestFolders, QStringList{u"/out"_s});
  EXPECT_EQ(p.Prefs.SequenceLength, 40);
  // "$" introduces a hexadecimal number: $10 is 1 * 16 + 0 = 16.
  EXPECT_EQ(p.Prefs.SeekWindow, 16);
  // Zero is a valid length here, while -1 is refused in LastAcceptedValueCounts.
  EXPECT_EQ(p.Prefs.OverlapLength, 0);
}

// A script written in one locale reads the same in another.
TEST(ParseCommandLine, DecimalsTakeAPointInEveryLocale) {
  // The point works beside the locale's own sign, not instead of it: with ',' both "12.5" and
  // "12,5" are read. The reverse does not hold, since "1,5" is rejected when the separator is a
  // point.
  for (const QChar separator : {u'.', u','}) {
    const Parsed p = Parse({u"-tempo=12.5"_s, u"-pitch=-1.25"_s}, separator);
    EXPECT_TRUE(p.Warnings.isEmpty()) << p.Warnings.join(u'\n').toStdString();
    EXPECT_EQ(p.Request.Tempo, 12.5);
    EXPECT_EQ(p.Request.Pitch, -1.25);
  }
}

TEST(ParseCommandLine, SwitchesForOneRunSetTheirOptions) {
  using vt::core::OverwriteMode;
  const std::pair<const char16_t*, OverwriteMode> modes[] = {
      {u"ask", OverwriteMode::Ask}, {u"SKIP", OverwriteMode::Skip}, {u"replace", OverwriteMode::Replace},
      {u"Rename", OverwriteMode::Rename}};
  for (const auto& [name, mode] : modes) {
    const Parsed p = Parse({u"-overwrite="_s + QString::fromUtf16(name)});
    EXPECT_TRUE(p.Warnings.isEmpty());
    EXPECT_EQ(p.Prefs.Conversion.OverwritingOption, mode) << QString::fromUtf16(name).toStdString();
  }
  // Both values are tried, so that whatever an option's default is, one of the two rounds has to
  // change it.
  for (const bool on : {false, true}) {
    const QString v = on ? u"1"_s : u"0"_s;
    const Parsed p = Parse({u"-playlist="_s + v, u"--open_folder="_s + v, u"-normalize="_s + v, u"-MONO="_s + v});
    EXPECT_TRUE(p.Warnings.isEmpty()) << p.Warnings.join(u'\n').toStdString();
    EXPECT_EQ(p.Prefs.Conversion.CreatePlaylist, on);
    EXPECT_EQ(p.Prefs.Conversion.OpenDestFolder, on);
    EXPECT_EQ(p.Prefs.Conversion.NormalizeVolume, on);
    EXPECT_EQ(p.Prefs.Conversion.DownmixToMono, on);
  }
}

// After "--" a file may be named like a switch or a list file.
TEST(ParseCommandLine, DoubleDashEndsTheSwitches) {
  // Only the first "--" ends the switches; the second is an ordinary name and becomes
  // "/work/here/--". The later "-run" must not set CommandLineRun, and "@list" must not be opened
  // as a list, which its origin Parameter confirms.
  const Parsed p = Parse({u"-tempo=5"_s, u"--"_s, u"-x.wav"_s, u"--"_s, u"@list"_s, u"-run"_s});
  EXPECT_TRUE(p.Warnings.isEmpty()) << p.Warnings.join(u'\n').toStdString();
  EXPECT_EQ(p.Request.Tempo, 5);
  EXPECT_FALSE(p.Request.CommandLineRun);
  std::vector<PathEntry> expected;
  for (const char16_t* name : {u"-x.wav", u"--", u"@list", u"-run"})
    expected.push_back({u"/work/here/"_s + QString::fromUtf16(name), PathOrigin::Parameter});
  EXPECT_EQ(p.Request.PathEntries, expected);
  // The result is the index of the first "--", or the number of parameters when there is none: 1
  // here, 2 in the next line.
  EXPECT_EQ(EndOfSwitches({u"-run"_s, u"--"_s, u"a"_s}), 1);
  EXPECT_EQ(EndOfSwitches({u"-run"_s, u"a"_s}), 2);
}

TEST(ParseCommandLine, OutputFormatTable) {
  // Several words share one format: aac, mp4 and m4a give 2, wav and pcm give 3. The numbers are
  // the enum's own values, so reordering the enum breaks this table.
  const std::pair<const char16_t*, int> table[] = {{u"MP3", 0}, {u"ogg", 1}, {u"AAC", 2}, {u"Mp4", 2},
                                                   {u"m4a", 2}, {u"WAV", 3}, {u"pcm", 3}, {u"M4B", 4},
                                                   {u"flac", 5}, {u"Opus", 6}};
  for (const auto& [value, index] : table) {
    const Parsed p = Parse({u"-output_format="_s + QString::fromUtf16(value)});
    EXPECT_EQ(static_cast<int>(p.Prefs.Conversion.OutputFormat), index) << QString::fromUtf16(value).toStdString();
  }
}

TEST(ParseCommandLine, SpeechSwitchesSetTheirOptionsForTheRun) {
  const Parsed on = Parse({u"-shorten_pauses=1.5"_s, u"-loudness=-23"_s, u"--CONTENT=Speech"_s});
  EXPECT_TRUE(on.Warnings.isEmpty());
  EXPECT_TRUE(on.Prefs.Conversion.ShortenPauses);
  EXPECT_EQ(on.Prefs.Conversion.LongestPause, 1.5);
  EXPECT_TRUE(on.Prefs.Conversion.NormalizeLoudness);
  EXPECT_EQ(on.Prefs.Conversion.LoudnessTarget, -23);
  // Read through TimeStretch(), so the switch has to reach the settings built from the preferences
  // and not just the stored option.
  EXPECT_EQ(on.Prefs.TimeStretch().Content, vt::core::StretchContent::Speech);
  // 0 and "off" turn an option off again; the value it had stays for the next time.
  const Parsed off = Parse({u"-shorten_pauses=1.5"_s, u"-loudness=-23"_s, u"-content=speech"_s,
                            u"-shorten_pauses=0"_s, u"-loudness=off"_s, u"-content=music"_s});
  EXPECT_TRUE(off.Warnings.isEmpty());
  EXPECT_FALSE(off.Prefs.Conversion.ShortenPauses);
  EXPECT_FALSE(off.Prefs.Conversion.NormalizeLoudness);
  // Switching loudness off clears the flag alone; the target from the earlier -23 remains.
  EXPECT_EQ(off.Prefs.Conversion.LoudnessTarget, -23);
  EXPECT_EQ(off.Prefs.StretchContent, vt::core::StretchContent::Music);
  // "." in any locale, as the speeds.
  const Parsed comma = Parse({u"-shorten_pauses=0.25"_s}, u',');
  EXPECT_EQ(comma.Prefs.Conversion.LongestPause, 0.25);
}

TEST(ParseCommandLine, EngineSwitchTakesStandardOrHqAndWarnsOtherwise) {
  const std::pair<const char16_t*, int> table[] = {{u"-engine=hq", 1}, {u"--ENGINE=HQ", 1}, {u"-engine=standard", 0},
                                                   {u"-engine=Standard", 0}};
  for (const auto& [parameter, engine] : table) {
    // "hq" goes first so that the "standard" rows must really switch back from 1 to 0; alone, they
    // could pass on a default of 0.
    const Parsed p = Parse({u"-engine=hq"_s, QString::fromUtf16(parameter)});
    EXPECT_EQ(static_cast<int>(p.Prefs.TimeStretchEngine), engine) << QString::fromUtf16(parameter).toStdString();
    EXPECT_TRUE(p.Warnings.isEmpty());
    EXPECT_EQ(p.Prefs.TimeStretch().Engine, p.Prefs.TimeStretchEngine);
  }
  for (const char16_t* bad : {u"-engine=", u"-engine=1", u"-engine=high", u"-engine=hq2"}) {
    // Starting from "hq" shows that a bad value neither resets the engine nor replaces it.
    const Parsed p = Parse({u"-engine=hq"_s, QString::fromUtf16(bad)});
    EXPECT_EQ(p.Prefs.TimeStretchEngine, vt::core::TimeStretchEngine::HighQuality);  // the last good value stays
    EXPECT_EQ(p.Warnings, QStringList{Warning(QString::fromUtf16(bad))});
  }
}

TEST(ParseCommandLine, LastAcceptedValueCounts) {
  // A refused value leaves the one before it in force: "-tempo=x" keeps 5 and "-overlap_length=-1"
  // keeps 20, each with its own warning in the order given.
  const Parsed p = Parse({u"-tempo=5"_s, u"-tempo=x"_s, u"-output_dir=/a"_s, u"-output_dir=/b"_s,
                          u"-output_dir=/a"_s, u"-overlap_length=20"_s, u"-overlap_length=-1"_s});
  EXPECT_EQ(p.Request.Tempo, 5);
  // A folder given again is not listed twice: three switches leave two entries, with "/a", the
  // last one given, in front.
  EXPECT_EQ(p.Prefs.Conversion.DestFolders, (QStringList{u"/a"_s, u"/b"_s}));
  EXPECT_EQ(p.Prefs.OverlapLength, 20);
  EXPECT_EQ(p.Warnings, (QStringList{Warning(u"-tempo=x"_s), Warning(u"-overlap_length=-1"_s)}));
}

TEST(ParseCommandLine, PathsAreMadeAbsoluteAndSlashIsNoSwitch) {
  // The paths need not exist. "../up/dir/" is resolved against /work/here to "/work/up/dir",
  // losing its final slash, and "/run" is an absolute path, never the switch.
  const Parsed p = Parse({u"song.mp3"_s, u"/tmp/some.mp3"_s, u"../up/dir/"_s, u"/run"_s});
  // ASSERT, because indexing a shorter vector below would read past its end.
  ASSERT_EQ(p.Request.PathEntries.size(), 4u);
  EXPECT_EQ(p.Request.PathEntries[0], (PathEntry{u"/work/here/song.mp3"_s, PathOrigin::Parameter}));
  EXPECT_EQ(p.Request.PathEntries[1].Text, u"/tmp/some.mp3"_s);
  EXPECT_EQ(p.Request.PathEntries[2].Text, u"/work/up/dir"_s);
  EXPECT_EQ(p.Request.PathEntries[3].Text, u"/run"_s);
  EXPECT_FALSE(p.Request.CommandLineRun);
  EXPECT_TRUE(p.Warnings.isEmpty());
}

// The test's folder is the temporary folder of the hand-over, so that its lists count as the
// hand-over's own.
class HandOverListTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_oldTmpDir = qgetenv("TMPDIR");
    // Kept apart from the value, since qgetenv gives an empty array both for a variable that is
    // unset and for one that is set but empty; TearDown needs to tell them apart.
    m_hadTmpDir = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_dir.path()));
  }
  void TearDown() override {
    if (m_hadTmpDir) qputenv("TMPDIR", m_oldTmpDir);
    else qunsetenv("TMPDIR");
  }
  // The default name has the form of a hand-over list, so a successful read deletes the file; pass
  // another name to test one that stays. Folders in the name, as in "sub/target.txt", are created.
  // The file is closed when f goes out of scope, so its bytes are on disk before the caller parses
  // it.
  QString Write(const QByteArray& bytes, const QString& name = u"VTL1A.TMP"_s) {
    const QString path = m_dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }
  // Removes itself with whatever is left in it, so tests that expect a list to be kept need not
  // clean up.
  QTemporaryDir m_dir;
  QByteArray m_oldTmpDir;
  bool m_hadTmpDir = false;
};

QByteArray Encode(const QString& text, QStringEncoder::Encoding encoding) {
  // Writes no byte order mark by default, which is why the cases below put one in front
  // themselves.
  QStringEncoder enc(encoding);
  return enc(text);
}

struct ListCase {
  const char* label;
  QByteArray bytes;
};
class HandOverEncodingTest : public HandOverListTest, public testing::WithParamInterface<ListCase> {};
TEST_P(HandOverEncodingTest, ReadsLinesAsWrittenAndDeletesTheFile) {
  const QString list = Write(GetParam().bytes);
  const Parsed p = Parse({u"-run"_s, u"@"_s + list, u"after.wav"_s});
  EXPECT_FALSE(QFile::exists(list));
  EXPECT_TRUE(p.Warnings.isEmpty());
  // Four lines from the list and one parameter. The list's lines take the place of its "@"
  // parameter, so "after.wav" follows them.
  ASSERT_EQ(p.Request.PathEntries.size(), 5u);
  EXPECT_EQ(p.Request.PathEntries[0], (PathEntry{u"/music/Björk – Jóga.mp3"_s, PathOrigin::ListLine}));
  EXPECT_EQ(p.Request.PathEntries[1], (PathEntry{QString(), PathOrigin::ListLine}));
  // Lines are taken as written: this one is not made absolute, the next keeps its spaces and the
  // empty one before it is kept too. Only the parameter gets the current folder in front.
  EXPECT_EQ(p.Request.PathEntries[2], (PathEntry{u"relative dir"_s, PathOrigin::ListLine}));
  EXPECT_EQ(p.Request.PathEntries[3], (PathEntry{u" spaced "_s, PathOrigin::ListLine}));
  EXPECT_EQ(p.Request.PathEntries[4], (PathEntry{u"/work/here/after.wav"_s, PathOrigin::Parameter}));
}
// Uses all three line ends. CR LF ends the first line, the lone CR after it ends an empty one, LF
// ends the third and CR LF the fourth. The last line end adds no further empty line, so cutting it
// off (chopped(2)) must give the same four.
const QString kListText = u"/music/Björk – Jóga.mp3\r\n\rrelative dir\n spaced \r\n"_s;
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverEncodingTest,
    testing::Values(
        ListCase{"utf16le", "\xFF\xFE" + Encode(kListText, QStringEncoder::Utf16LE)},
        ListCase{"utf16be", "\xFE\xFF" + Encode(kListText, QStringEncoder::Utf16BE)},
        ListCase{"utf8_mark", "\xEF\xBB\xBF" + Encode(kListText, QStringEncoder::Utf8)},
        ListCase{"utf8_bare", Encode(kListText, QStringEncoder::Utf8)},
        ListCase{"no_final_line_end", Encode(kListText.chopped(2), QStringEncoder::Utf8)}),
    vt::test::LabelOf());

// Only a list the hand-over made is deleted: "@" before any other file reads it and keeps it, so
// that "velotool -run *" beside "@song.wav", or a typo, deletes nothing.
struct KeptCase {
  const char* label;
  const char16_t* name;  // relative to the temporary folder
};
class KeptListTest : public HandOverListTest, public testing::WithParamInterface<KeptCase> {};
TEST_P(KeptListTest, IsReadAndKept) {
  const QByteArray bytes = "/a.mp3\r\n";
  const QString list = Write(bytes, QString::fromUtf16(GetParam().name));
  const Parsed p = Parse({u"@"_s + list});
  ASSERT_EQ(p.Request.PathEntries.size(), 1u);
  EXPECT_EQ(p.Request.PathEntries[0].Text, u"/a.mp3"_s);
  QFile kept(list);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << "deleted";
  // The content is compared as well, so emptying or rewriting the file would fail, not just
  // deleting it.
  EXPECT_EQ(kept.readAll(), bytes);
}
// Each name misses the hand-over's pattern, "VTL", hexadecimal digits, ".TMP", in some way. The
// last has a proper name but lies one folder below the temporary one, so the name alone is not
// enough for deletion.
INSTANTIATE_TEST_SUITE_P(Cases, KeptListTest,
                         testing::Values(KeptCase{"other_name", u"@song.wav"}, KeptCase{"no_digits", u"VTL.TMP"},
                                         KeptCase{"not_hexadecimal", u"VTLXY.TMP"},
                                         KeptCase{"other_extension", u"VTL1A.TMP.bak"},
                                         KeptCase{"lower_case_prefix", u"vtl1A.TMP"},
                                         KeptCase{"in_a_subfolder", u"sub/VTL1A.TMP"}),
                         vt::test::LabelOf());

// A temporary folder whose name is not UTF-8 is still the hand-over's: its list is deleted.
TEST_F(HandOverListTest, AListInATemporaryFolderNotUtf8IsDeleted) {
  // A lone E9 byte is not valid UTF-8. The folder and file are made with POSIX calls on raw bytes,
  // so that no conversion through QString can alter the name.
  const QByteArray folder = QFile::encodeName(m_dir.path()) + "/tmp-\xE9";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QByteArray list = folder + "/VTL2B.TMP";
  const int fd = ::open(list.constData(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  // 6 characters of path and the CR LF make 8 bytes.
  ASSERT_EQ(::write(fd, "/a.mp3\r\n", 8), 8);
  ::close(fd);
  // Replaces the folder chosen by SetUp; TearDown still restores the value from before the test.
  qputenv("TMPDIR", folder);
  // DecodeFileName gives a text from which the parser can get back to the same bytes; an ordinary
  // UTF-8 decoding would lose the E9 and the file would not be found.
  const Parsed p = Parse({u"@"_s + vt::core::DecodeFileName(list)});
  ASSERT_EQ(p.Request.PathEntries.size(), 1u);
  EXPECT_EQ(p.Request.PathEntries[0].Text, u"/a.mp3"_s);
  struct stat st {};
  EXPECT_NE(::stat(list.constData(), &st), 0) << "kept";
  ::remove(list.constData());
  ::rmdir(folder.constData());
}

TEST_F(HandOverListTest, ALinkWithTheListsNameIsReadAndNeitherItNorItsTargetIsDeleted) {
  const QString target = Write("/a.mp3\n", u"sub/target.txt"_s);
  // Name and folder both fit the hand-over's pattern, so being a link is the one thing that keeps
  // it from deletion.
  const QString link = m_dir.filePath(u"VTL2.TMP"_s);
  ASSERT_TRUE(QFile::link(target, link));
  const Parsed p = Parse({u"@"_s + link});
  ASSERT_EQ(p.Request.PathEntries.size(), 1u);
  // isSymLink looks at the link itself, whereas QFile::exists follows it and would report on the
  // target.
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_TRUE(QFile::exists(target));
}

// A WAV named with "@" is no list: its lines that hold NUL bytes are left out without a word.
TEST_F(HandOverListTest, LinesHoldingANulByteAreLeftOutQuietly) {
  // The literal's own length, NULs included: a count typed by hand read past its end.
  const QString list = Write("RIFF\0\0\0\0WAVE\r\n/b.mp3\r\ndata\0\x01\0\0\n"_ba);
  const Parsed p = Parse({u"@"_s + list});
  EXPECT_TRUE(p.Warnings.isEmpty());
  // Three lines, of which the first ("RIFF" to "WAVE") and the last ("data") hold NUL bytes,
  // leaving "/b.mp3".
  ASSERT_EQ(p.Request.PathEntries.size(), 1u);
  EXPECT_EQ(p.Request.PathEntries[0].Text, u"/b.mp3"_s);
}

TEST_F(HandOverListTest, MissingFileDoesNothingAndShowsNothing) {
  // A bare "@" is passed over as well, neither warned about nor taken for a file of that name, and
  // parsing goes on to the next parameter.
  const Parsed p = Parse({u"@"_s + m_dir.filePath(u"gone.TMP"_s), u"@"_s, u"x.mp3"_s});
  EXPECT_TRUE(p.Warnings.isEmpty());
  ASSERT_EQ(p.Request.PathEntries.size(), 1u);
  EXPECT_EQ(p.Request.PathEntries[0].Text, u"/work/here/x.mp3"_s);
}

TEST_F(HandOverListTest, FolderOrUnreadableFileIsIgnoredAndKept) {
  const Parsed p = Parse({u"@"_s + m_dir.path()});
  EXPECT_TRUE(p.Request.PathEntries.empty());
  EXPECT_TRUE(QFileInfo(m_dir.path()).isDir());

  // The default name would permit deletion, so what is tested is that a list that could not be
  // read stays; deleting it would lose the paths.
  const QString list = Write("/a.mp3\n");
  // Taking away read permission does not protect the file from removal, which depends on the
  // folder's permissions, so the check at the end is a real one.
  QFile::setPermissions(list, QFileDevice::WriteOwner);
  // Tries the open itself rather than asking for the user, since root ignores the permission bits
  // and the case could not arise.
  if (QFile(list).open(QIODevice::ReadOnly)) GTEST_SKIP() << "root reads unreadable files";
  EXPECT_TRUE(Parse({u"@"_s + list}).Request.PathEntries.empty());
  EXPECT_TRUE(QFile::exists(list));
}

TEST_F(HandOverListTest, RelativeListPathIsFoundInTheCurrentDirectory) {
  Write("/a.mp3\r\n");
  // The list is looked up in the folder passed to the parser; the process's own current directory
  // is not changed.
  const Parsed p = Parse({u"@VTL1A.TMP"_s}, u'.', m_dir.path());
  ASSERT_EQ(p.Request.PathEntries.size(), 1u);
  EXPECT_EQ(p.Request.PathEntries[0].Text, u"/a.mp3"_s);
}

struct BrokenCase {
  const char* label;
  QByteArray bytes;
  // The lines that must come first in the result; further ones may follow.
  QStringList lines;
};
class BrokenListTest : public testing::TestWithParam<BrokenCase> {};
TEST_P(BrokenListTest, DecodesWithoutLosingTheGoodLines) {
  const QStringList lines = DecodeHandOverList(GetParam().bytes);
  // At least, not exactly: what becomes of a damaged tail is left open. With no expected lines, as
  // for "empty", the case only asks that decoding returns.
  ASSERT_GE(lines.size(), GetParam().lines.size());
  for (qsizetype i = 0; i < GetParam().lines.size(); ++i) EXPECT_EQ(lines[i], GetParam().lines[i]);
}
// UTF-16 literals hold NUL bytes, so their length is given by hand and must be updated with the
// text. The first has a mark of 2, four characters of 2 and half a character: 2 + 8 + 1 = 11. The
// second is 2 + 8 + 8 + 4 = 22, where D800 without its second half becomes U+FFFD and the "x"
// after it survives. In "bad_utf8", C3 needs a continuation byte that "(" is not, so the line is
// decoded as a file name.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenListTest,
    testing::Values(
        BrokenCase{"odd_byte_count", QByteArray("\xFF\xFE/\0a\0\r\0\n\0b", 11), {u"/a"_s}},
        BrokenCase{"lone_surrogate", QByteArray("\xFF\xFE/\0a\0\r\0\n\0\x00\xD8x\0\r\0\n\0/\0c\0", 22),
                   {u"/a"_s, u"\uFFFDx"_s, u"/c"_s}},
        BrokenCase{"bad_utf8", QByteArray("/a\n\xC3(\n/c"), {u"/a"_s, vt::core::DecodeFileName("\xC3("), u"/c"_s}},
        BrokenCase{"only_mark", QByteArray("\xFF\xFE"), {}},
        BrokenCase{"empty", QByteArray(), {}}),
    vt::test::LabelOf());

}  // namespace
