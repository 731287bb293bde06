#include "conversion/option_tables.h"

#include <gtest/gtest.h>

#include "support/test_label.h"

#include <functional>

#include <QFile>
#include <QTemporaryDir>

#include "core/conversion_options.h"
#include "core/preferences.h"

namespace vt::conversion {
namespace {

struct TableCase {
  const char* label;
  std::function<QString(int)> text;
  std::function<QStringList()> items;
  QStringList expectedTexts;  // index 0 first
  QStringList expectedItems;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.label; }

class OptionTableTest : public testing::TestWithParam<TableCase> {};

TEST_P(OptionTableTest, EveryIndexGivesItsTextAndOutsideIsEmpty) {
  const TableCase& c = GetParam();
  for (int k = 0; k < c.expectedTexts.size(); ++k) EXPECT_EQ(c.text(k), c.expectedTexts[k]) << k;
  EXPECT_EQ(c.text(-1), QString());
  EXPECT_EQ(c.text(static_cast<int>(c.expectedTexts.size())), QString());
  EXPECT_EQ(c.items(), c.expectedItems);
}

const QStringList kMp3Rates{"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320"};
const QStringList kOggRates{"32", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320"};
const QStringList kAac{"10",  "20",  "30",  "40",  "50",  "60",  "70",  "80",  "90", "100",
                       "110", "120", "130", "140", "150", "200", "300", "400", "500"};
const QStringList kRateItems{"<Auto>", "22050", "32000", "44100", "48000"};

INSTANTIATE_TEST_SUITE_P(
    Tables, OptionTableTest,
    testing::Values(TableCase{"Mp3Bitrate", MP3BitrateText, MP3BitrateItems, kMp3Rates, kMp3Rates},
                    TableCase{"Mp3SampleRate", MP3SampleRateText, MP3SampleRateItems,
                              {"", "22.05", "32", "44.1", "48"}, kRateItems},
                    TableCase{"OggBitrate", OGGBitrateText, OGGBitrateItems, kOggRates, kOggRates},
                    TableCase{"OggSampleRate", OGGSampleRateText, OGGSampleRateItems,
                              {"", "22050", "32000", "44100", "48000"}, kRateItems},
                    TableCase{"AacQuality", AACQualityText, AACQualityItems, kAac, kAac}),
    test::LabelOf());

TEST(OptionTables, DefaultIndexesPointAtTheDocumentedValues) {
  const core::ConversionOptions o;
  EXPECT_EQ(MP3BitrateText(o.MP3Bitrate), u"128");
  EXPECT_EQ(OGGBitrateText(o.OGGBitrate), u"128");
  EXPECT_EQ(AACQualityText(o.AACQuantizationQuality), u"100");
  EXPECT_EQ(MP3SampleRateItems().at(o.MP3SampleRate), u"<Auto>");
  EXPECT_EQ(LameQuality(o.MP3AlgoQuality), 9);
  EXPECT_EQ(LameQuality(9), 0);
  EXPECT_TRUE(o.DestFolders.isEmpty());
  EXPECT_EQ(o.OverwritingOption, 0);
  EXPECT_FALSE(o.PreserveDirStruct);
  EXPECT_TRUE(o.CreatePlaylist);
  EXPECT_TRUE(o.OpenDestFolder);
  EXPECT_EQ(o.OutputFormat, 0);
  EXPECT_FALSE(o.DownmixToMono);
  EXPECT_FALSE(o.NormalizeVolume);
}

// The preferences store accepts exactly the indexes that have a text.
TEST(OptionTables, TheStoreAcceptsEveryIndexOfATableAndNoOther) {
  QTemporaryDir dir;
  const auto load = [&](const QByteArray& body) {
    QFile f(dir.filePath("Velotool.ini"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Preferences]\r\n" + body);
    f.close();
    return core::LoadPreferences(f.fileName()).Conversion;
  };
  const auto last = load("MP3Bitrate=13\r\nMP3SampleRate=4\r\nOGGBitrate=12\r\nOGGSampleRate=4\r\n"
                         "AACQuantizationQuality=18\r\nMP3AlgoQuality=9\r\n");
  EXPECT_EQ(MP3BitrateText(last.MP3Bitrate), "320");
  EXPECT_EQ(MP3SampleRateText(last.MP3SampleRate), "48");
  EXPECT_EQ(OGGBitrateText(last.OGGBitrate), "320");
  EXPECT_EQ(OGGSampleRateText(last.OGGSampleRate), "48000");
  EXPECT_EQ(AACQualityText(last.AACQuantizationQuality), "500");
  EXPECT_EQ(LameQuality(last.MP3AlgoQuality), 0);
  const auto beyond = load("MP3Bitrate=14\r\nMP3SampleRate=5\r\nOGGBitrate=13\r\nOGGSampleRate=5\r\n"
                           "AACQuantizationQuality=19\r\nMP3AlgoQuality=10\r\nOutputFormat=7\r\n");
  EXPECT_EQ(beyond, core::ConversionOptions());
}

}  // namespace
}  // namespace vt::conversion
