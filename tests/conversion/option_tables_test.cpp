/*
 * Checks that the tables behind the conversion options agree with the code that relies on them. An
 * option is stored as an index, and the tests follow it from the preferences file or the defaults
 * to the text it stands for. The parameterised suites take one row per table or per output format,
 * while the plain tests cover the defaults, the range the preferences loader accepts, and values
 * that belong to no format. A table that grows or shrinks therefore needs its expected list here
 * and the index limits in the store test changed together.
 */
#include "conversion/option_tables.h"

#include <gtest/gtest.h>

#include "support/test_label.h"

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include "conversion/encoder_lookup.h"
#include "conversion/output_naming.h"
#include "core/conversion_options.h"
#include "core/preferences.h"

namespace vt::conversion {
namespace {

// The lookups are held as std::function so that one test body can run against every table.
struct TableCase {
  const char* label;
  std::function<QString(int)> text;
  std::function<QStringList()> items;
  QStringList expectedTexts;  // index 0 first
  QStringList expectedItems;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TableCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

class OptionTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(OptionTableTest, EveryIndexGivesItsTextAndOutsideIsEmpty) {
  const TableCase& c = GetParam();
  // The index is streamed into the failure message, since all rows of a table share this one line.
  for (int k = 0; k < c.expectedTexts.size(); ++k) EXPECT_EQ(c.text(k), c.expectedTexts[k]) << k;
  // Probes the two nearest indexes outside the table: -1 and the size, which is 14 for the
  // fourteen MP3 bitrates. In the sample rate tables index 0 gives an empty text as well, so there
  // an empty text does not by itself mean an index out of range.
  EXPECT_EQ(c.text(-1), QString());
  EXPECT_EQ(c.text(static_cast<int>(c.expectedTexts.size())), QString());
  EXPECT_EQ(c.items(), c.expectedItems);
}

// The position in a list is the stored index, so inserting a rate in the middle would change the
// meaning of saved preferences. The lists are not interchangeable: 128 is index 8 here but index 7
// in the Ogg list, which has no 40.
const QStringList kMp3Rates{"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320"};
const QStringList kOggRates{"32", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320"};
const QStringList kAac{"10",  "20",  "30",  "40",  "50",  "60",  "70",  "80",  "90", "100",
                       "110", "120", "130", "140", "150", "200", "300", "400", "500"};
const QStringList kOpusRates{"16", "24", "32", "48", "56", "64", "96", "128", "160", "192", "256"};
// Shared by the MP3 and Ogg tables, although their texts differ: index 1 is shown as 22050 in
// both, but its text is 22.05 for MP3 and 22050 for Ogg. The <Auto> entry has an empty text in
// both.
const QStringList kRateItems{"<Auto>", "22050", "32000", "44100", "48000"};

INSTANTIATE_TEST_SUITE_P(
    Tables, OptionTableTest,
    testing::Values(TableCase{"Mp3Bitrate", MP3BitrateText, MP3BitrateItems, kMp3Rates, kMp3Rates},
                    TableCase{"Mp3SampleRate", MP3SampleRateText, MP3SampleRateItems,
                              {"", "22.05", "32", "44.1", "48"}, kRateItems},
                    TableCase{"OggBitrate", OGGBitrateText, OGGBitrateItems, kOggRates, kOggRates},
                    TableCase{"OggSampleRate", OGGSampleRateText, OGGSampleRateItems,
                              {"", "22050", "32000", "44100", "48000"}, kRateItems},
                    TableCase{"AacQuality", AACQualityText, AACQualityItems, kAac, kAac},
                    TableCase{"OpusBitrate", OpusBitrateText, OpusBitrateItems, kOpusRates, kOpusRates}),
    test::LabelOf());

// Defaults are checked through their texts where a table exists, so moving a table entry without
// adjusting the default index fails here.
TEST(OptionTables, DefaultIndexesPointAtTheDocumentedValues) {
  const core::ConversionOptions o;
  EXPECT_EQ(MP3BitrateText(o.MP3Bitrate), u"128");
  EXPECT_EQ(OGGBitrateText(o.OGGBitrate), u"128");
  EXPECT_EQ(AACQualityText(o.AACQuantizationQuality), u"100");
  EXPECT_EQ(AACQualityText(o.M4BQuantizationQuality), u"100");
  EXPECT_EQ(OpusBitrateText(o.OpusBitrate), u"64");
  EXPECT_EQ(o.FLACCompressionLevel, 5);
  EXPECT_EQ(FLACCompressionItems(),
            QStringList({"0 (fastest)", "1", "2", "3", "4", "5", "6", "7", "8 (smallest)"}));
  EXPECT_EQ(MP3SampleRateItems().at(o.MP3SampleRate), u"<Auto>");
  // The stored quality runs against lame's own scale, where 0 is the best: a stored 9 becomes 0,
  // and the default becomes 9.
  EXPECT_EQ(LameQuality(o.MP3AlgoQuality), 9);
  EXPECT_EQ(LameQuality(9), 0);
  EXPECT_TRUE(o.DestFolders.isEmpty());
  EXPECT_EQ(o.OverwritingOption, core::OverwriteMode::Ask);
  EXPECT_FALSE(o.PreserveDirStruct);
  EXPECT_TRUE(o.CreatePlaylist);
  EXPECT_TRUE(o.OpenDestFolder);
  EXPECT_EQ(o.OutputFormat, core::OutputFormatKind::MP3);
  EXPECT_FALSE(o.DownmixToMono);
  EXPECT_FALSE(o.NormalizeVolume);
}

// The preferences store accepts exactly the indexes that have a text.
TEST(OptionTables, TheStoreAcceptsEveryIndexOfATableAndNoOther) {
  QTemporaryDir dir;
  // Every call writes the same file anew, as WriteOnly truncates it, so nothing of an earlier body
  // carries over to the next load.
  const auto load = [&](const QByteArray& body) {
    QFile f(dir.filePath("Velotool.ini"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Preferences]\r\n" + body);
    f.close();
    return core::LoadPreferences(f.fileName()).Conversion;
  };
  // Each value is the last index of its table, one less than the number of entries: 13 for the
  // fourteen MP3 bitrates, 18 for the nineteen AAC qualities.
  const auto last = load("MP3Bitrate=13\r\nMP3SampleRate=4\r\nOGGBitrate=12\r\nOGGSampleRate=4\r\n"
                         "AACQuantizationQuality=18\r\nMP3AlgoQuality=9\r\nM4BQuantizationQuality=18\r\n"
                         "FLACCompressionLevel=8\r\nOpusBitrate=10\r\nOutputFormat=6\r\n");
  EXPECT_EQ(MP3BitrateText(last.MP3Bitrate), "320");
  EXPECT_EQ(MP3SampleRateText(last.MP3SampleRate), "48");
  EXPECT_EQ(OGGBitrateText(last.OGGBitrate), "320");
  EXPECT_EQ(OGGSampleRateText(last.OGGSampleRate), "48000");
  EXPECT_EQ(AACQualityText(last.AACQuantizationQuality), "500");
  EXPECT_EQ(AACQualityText(last.M4BQuantizationQuality), "500");
  EXPECT_EQ(last.FLACCompressionLevel, 8);
  EXPECT_EQ(OpusBitrateText(last.OpusBitrate), "256");
  EXPECT_EQ(last.OutputFormat, core::OutputFormatKind::OPUS);
  EXPECT_EQ(LameQuality(last.MP3AlgoQuality), 0);
  // The same ten keys, each one past its last index.
  const auto beyond = load("MP3Bitrate=14\r\nMP3SampleRate=5\r\nOGGBitrate=13\r\nOGGSampleRate=5\r\n"
                           "AACQuantizationQuality=19\r\nMP3AlgoQuality=10\r\nOutputFormat=7\r\n"
                           "M4BQuantizationQuality=19\r\nFLACCompressionLevel=9\r\nOpusBitrate=11\r\n");
  // Comparing the whole structure means that a single accepted key is enough to fail. It also
  // shows that a refused index falls back to the default instead of being clamped to the last
  // entry.
  EXPECT_EQ(beyond, core::ConversionOptions());
}

// One row per format: what the naming, the encoder check and the command line read from it.
struct FormatCase {
  const char* label;
  core::OutputFormatKind format;
  const char* extension;
  // Empty for a format that has no external encoder program.
  const char* encoder;
  // The message for an encoder that is not found, or nullopt where its absence is no failure.
  std::optional<core::MessageId> missing;
  bool builtIn;  // written by the program when the encoder is not found
};
class OutputFormatRowTest : public testing::TestWithParam<FormatCase> {};

TEST_P(OutputFormatRowTest, HoldsTheFormatsFacts) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(OutputExtension(c.format), c.extension);
  EXPECT_EQ(EncoderProgramName(c.format), c.encoder);
  EXPECT_EQ(EncoderMissingMessage(c.format), c.missing);
  EXPECT_EQ(OutputFormatTable(c.format).Format, c.format);
  // The empty path stands for an encoder that was not found.
  EXPECT_EQ(UsesBuiltInEncoder(c.format, QString()), c.builtIn);
  // Once a path is found, a format with an external encoder must not use the built-in one. For a
  // format without an encoder name the second operand is false, so this line demands nothing
  // there.
  EXPECT_FALSE(UsesBuiltInEncoder(c.format, "/usr/bin/found") && !QString(c.encoder).isEmpty());
  for (const char16_t* name : OutputFormatTable(c.format).CommandLineNames) {
    // Unused name slots of a row are null and have to be skipped before the conversion to QString.
    if (name != nullptr) {
      // The name is lowered first, so this covers the lower-case spelling of each name.
      EXPECT_EQ(OutputFormatNamed(QString::fromUtf16(name).toLower()), c.format);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, OutputFormatRowTest,
    testing::Values(
        FormatCase{"Mp3", core::OutputFormatKind::MP3, ".mp3", "lame", core::MessageId::EncoderMissingLame, false},
        FormatCase{"Ogg", core::OutputFormatKind::OGG, ".ogg", "oggenc", core::MessageId::EncoderMissingOggEnc, false},
        // Without faac the built-in encoder writes it: no failure.
        FormatCase{"Aac", core::OutputFormatKind::AAC, ".m4a", "faac", std::nullopt, true},
        FormatCase{"Wav", core::OutputFormatKind::WAV, ".wav", "", std::nullopt, false},
        FormatCase{"M4b", core::OutputFormatKind::M4B, ".m4b", "", std::nullopt, true},
        FormatCase{"Flac", core::OutputFormatKind::FLAC, ".flac", "", std::nullopt, true},
        FormatCase{"Opus", core::OutputFormatKind::OPUS, ".opus", "", std::nullopt, true}),
    test::LabelOf());

TEST(OutputFormatRow, AValueOfNoFormatHasNoFactsAndAnUnknownNameNoFormat) {
  // OPUS is 6, the last format the preferences accept, so 7 is the first value without a row. Each
  // lookup has to answer it with an empty result.
  const auto none = static_cast<core::OutputFormatKind>(7);
  EXPECT_FALSE(UsesBuiltInEncoder(none, QString()));
  EXPECT_EQ(OutputExtension(none), QString());
  EXPECT_EQ(EncoderProgramName(none), QString());
  EXPECT_FALSE(EncoderMissingMessage(none).has_value());
  EXPECT_FALSE(OutputFormatNamed("ALAC").has_value());
  EXPECT_FALSE(OutputFormatNamed("").has_value());
}

}  // namespace
}  // namespace vt::conversion
