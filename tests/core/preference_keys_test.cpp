/*
 * Checks that preferences survive the trip through their INI file and that the file's text keeps
 * its exact form. A table with one change per key feeds the round trip: all changes go into one
 * Preferences, the three save functions write their groups into the same file, and loading must
 * give back an equal object. A parameterised test then runs each save function alone on default
 * values and compares the whole text. The last test covers a key that is loaded but left alone by
 * the saves. A new saved key needs a row in the table and a place in the expected text.
 */
#include <gtest/gtest.h>

#include "support/test_label.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <functional>
#include <vector>

#include "core/file_system.h"
#include "core/preferences.h"

namespace {

using namespace vt::core;
using namespace Qt::StringLiterals;

// The text of a file the saves wrote, which is UTF-16 from its first save on.
QString SavedText(const QString& path) {
  QByteArray bytes;
  EXPECT_TRUE(ReadWholeFile(path, 1 << 20, bytes)) << path.toStdString();
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  QStringDecoder decode(QStringDecoder::Utf16LE);
  // The two bytes of the mark are cut off, so the text begins with the section line.
  return decode(bytes.mid(2));
}

// One change away from the default for every value the file keeps.
struct Change {
  // Also the key's exact spelling in the file, since the round trip test searches the saved text
  // for it.
  const char* label;
  std::function<void(Preferences&)> apply;
};
// Each row must pick a value other than the default, or a key that is never saved would go
// unnoticed. The DestFolders row puts a semicolon and a quote inside folder names, which the
// list's own separator and quoting must survive.
const std::vector<Change>& EveryKeyChanged() {
  static const std::vector<Change> changes = {
      {"LastAddedDirectory", [](Preferences& p) { p.LastAddedDirectory = u"/home/ü/Musik"_s; }},
      {"SequenceLength", [](Preferences& p) { p.SequenceLength = 40; }},
      {"SeekWindow", [](Preferences& p) { p.SeekWindow = 15; }},
      {"OverlapLength", [](Preferences& p) { p.OverlapLength = 12; }},
      {"TimeStretchEngine", [](Preferences& p) { p.TimeStretchEngine = TimeStretchEngine::HighQuality; }},
      {"StretchContent", [](Preferences& p) { p.StretchContent = StretchContent::Speech; }},
      {"DestFolders", [](Preferences& p) { p.Conversion.DestFolders = {u"/a;b"_s, u"/q\"uote"_s, u"/plain"_s}; }},
      {"OverwritingOption", [](Preferences& p) { p.Conversion.OverwritingOption = OverwriteMode::Rename; }},
      {"PreserveDirStruct", [](Preferences& p) { p.Conversion.PreserveDirStruct = true; }},
      {"CreatePlaylist", [](Preferences& p) { p.Conversion.CreatePlaylist = false; }},
      {"OpenDestFolder", [](Preferences& p) { p.Conversion.OpenDestFolder = false; }},
      {"OutputFormat", [](Preferences& p) { p.Conversion.OutputFormat = OutputFormatKind::OPUS; }},
      {"MP3Bitrate", [](Preferences& p) { p.Conversion.MP3Bitrate = 13; }},
      {"MP3SampleRate", [](Preferences& p) { p.Conversion.MP3SampleRate = 4; }},
      {"MP3AlgoQuality", [](Preferences& p) { p.Conversion.MP3AlgoQuality = 9; }},
      {"OGGBitrate", [](Preferences& p) { p.Conversion.OGGBitrate = 12; }},
      {"OGGSampleRate", [](Preferences& p) { p.Conversion.OGGSampleRate = 3; }},
      {"AACQuantizationQuality", [](Preferences& p) { p.Conversion.AACQuantizationQuality = 18; }},
      {"M4BQuantizationQuality", [](Preferences& p) { p.Conversion.M4BQuantizationQuality = 2; }},
      {"FLACCompressionLevel", [](Preferences& p) { p.Conversion.FLACCompressionLevel = 8; }},
      {"OpusBitrate", [](Preferences& p) { p.Conversion.OpusBitrate = 10; }},
      {"DownmixToMono", [](Preferences& p) { p.Conversion.DownmixToMono = true; }},
      {"NormalizeVolume", [](Preferences& p) { p.Conversion.NormalizeVolume = true; }},
      {"ShortenPauses", [](Preferences& p) { p.Conversion.ShortenPauses = true; }},
      {"LongestPause", [](Preferences& p) { p.Conversion.LongestPause = 0.75; }},
      {"PauseThreshold", [](Preferences& p) { p.Conversion.PauseThreshold = -35.5; }},
      {"NormalizeLoudness", [](Preferences& p) { p.Conversion.NormalizeLoudness = true; }},
      {"LoudnessTarget", [](Preferences& p) { p.Conversion.LoudnessTarget = -23; }},
      {"TruePeakCeiling", [](Preferences& p) { p.Conversion.TruePeakCeiling = -2.5; }},
  };
  return changes;
}

class PreferenceKeysTest : public testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so every test starts with an empty
  // folder and no INI file.
  QString Path() const { return m_dir.filePath(u"Velotool.ini"_s); }
  QTemporaryDir m_dir;
};

TEST_F(PreferenceKeysTest, EveryKeySavedComesBackAsItWas) {
  Preferences expected;
  expected.IniPath = Path();
  for (const Change& change : EveryKeyChanged()) {
    // The expected object gathers the changes row by row, and this copy takes just the next one.
    // If the copy still equals it, the row's value is the default and proves nothing.
    Preferences one = expected;
    change.apply(one);
    EXPECT_NE(one, expected) << change.label << " changes nothing";
    change.apply(expected);
  }
  // All three write to the file named by IniPath, so each has to keep the keys the earlier ones
  // wrote, or the comparison after loading fails.
  SaveLastAddedDirectory(expected);
  SaveTimeStretchPreferences(expected);
  SaveConversionPreferences(expected);
  EXPECT_EQ(LoadPreferences(Path()), expected);
  // Each key of the table stands once in the file.
  const QString text = SavedText(Path());
  // The line break before and the equals sign after pin the match to a whole key at the start of a
  // line. A save that appended a key instead of replacing it would give 2.
  for (const Change& change : EveryKeyChanged())
    EXPECT_EQ(text.count(u"\r\n"_s + QString::fromLatin1(change.label) + u'='), 1) << change.label;
}

// The text each save writes into an empty file: which keys, in which order, numbers as written.
struct SaveCase {
  const char* label;
  std::function<void(const Preferences&)> save;
  QString text;
};
void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.label; }
// The fixture already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class SaveTextTest : public PreferenceKeysTest, public testing::WithParamInterface<SaveCase> {};
TEST_P(SaveTextTest, WritesItsKeysInOrder) {
  // Everything but the path stays at its default, so the expected texts also pin the defaults.
  Preferences p;
  p.IniPath = Path();
  GetParam().save(p);
  EXPECT_EQ(SavedText(Path()), GetParam().text);
}
// Switches are written as 0 or 1, fractions without padding (0.5, but -16 for a whole number), and
// an empty folder or list still gets its key with nothing after the equals sign. Changing a
// default or the order of writing means changing these texts.
INSTANTIATE_TEST_SUITE_P(
    Groups, SaveTextTest,
    testing::Values(
        SaveCase{"last_added", SaveLastAddedDirectory, u"[Preferences]\r\nLastAddedDirectory=\r\n"_s},
        SaveCase{"time_stretch", SaveTimeStretchPreferences,
                 u"[Preferences]\r\nSequenceLength=0\r\nSeekWindow=0\r\nOverlapLength=8\r\n"
                 "TimeStretchEngine=0\r\nStretchContent=0\r\n"_s},
        SaveCase{"conversion", SaveConversionPreferences,
                 u"[Preferences]\r\nDestFolders=\r\nOverwritingOption=0\r\nPreserveDirStruct=0\r\n"
                 "CreatePlaylist=1\r\nOpenDestFolder=1\r\nOutputFormat=0\r\nMP3Bitrate=8\r\nMP3SampleRate=0\r\n"
                 "MP3AlgoQuality=0\r\nOGGBitrate=7\r\nOGGSampleRate=0\r\nAACQuantizationQuality=9\r\n"
                 "M4BQuantizationQuality=9\r\nFLACCompressionLevel=5\r\nOpusBitrate=5\r\nDownmixToMono=0\r\n"
                 "NormalizeVolume=0\r\nShortenPauses=0\r\nLongestPause=0.5\r\nPauseThreshold=-40\r\n"
                 "NormalizeLoudness=0\r\nLoudnessTarget=-16\r\nTruePeakCeiling=-1\r\n"_s}),
    vt::test::LabelOf());

TEST_F(PreferenceKeysTest, TheJobCountIsReadButNeverWritten) {
  QFile f(Path());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Preferences]\r\nConversionJobs=6\r\n");
  // Closing writes out what QFile has buffered, so the load below sees the whole line.
  f.close();
  Preferences p = LoadPreferences(Path());
  EXPECT_EQ(p.ConversionJobs, 6);
  // A count other than the file's 6 makes a write visible: 2 would come back if a save stored it,
  // and a lost line would not give 6 unless that were the default.
  p.ConversionJobs = 2;
  SaveLastAddedDirectory(p);
  SaveTimeStretchPreferences(p);
  SaveConversionPreferences(p);
  EXPECT_EQ(LoadPreferences(Path()).ConversionJobs, 6);
}

}  // namespace
