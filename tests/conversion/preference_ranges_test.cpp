/*
 * Checks which stored numbers the preferences file is allowed to set. Each case names a key, four
 * texts (both ends of its range and one value just past each) and a function that reads the
 * matching field back. The fixture writes one text at a time into a small ini file in a temporary
 * folder, loads it with LoadPreferences and compares the field with the number written or with the
 * default. Ranges of list positions are worked out from the lists' lengths, the others are written
 * out in the table.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "conversion/option_tables.h"
#include "core/conversion_options.h"
#include "core/preferences.h"
#include "tests/support/test_label.h"

namespace {

using namespace vt;

// The formats the table has rows for: a value past the last row gets one without an extension.
int FormatCount() {
  // Counting stops at the first row with an empty extension, so the rows must be numbered from 0
  // without a gap.
  int count = 0;
  while (!QString::fromUtf16(conversion::OutputFormatTable(static_cast<core::OutputFormatKind>(count)).Extension).isEmpty())
    ++count;
  return count;
}

// A stored value at each end of its range is kept; one past either end gives the default. The
// ends of the lists are those of the lists themselves, so that the file takes a longer list whole.
struct RangeCase {
  const char* label;
  const char* key;
  // The bounds are texts because they go into the file as they stand, and functions so that a list
  // is measured only when the test asks for it.
  std::function<QString()> lowest;
  std::function<QString()> highest;
  std::function<QString()> belowLowest;
  std::function<QString()> aboveHighest;
  // Enums, integers and fractions all come back as double, which lets one test body compare every
  // kind of field.
  std::function<double(const core::Preferences&)> field;
};
// GoogleTest finds this by its name and prints the label; otherwise a failing case would be shown
// as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.label; }

// The lambda keeps the pointer, not a copy of the text, so pass only string literals or text that
// outlives the test.
std::function<QString()> Fixed(const char* text) {
  return [text] { return QString::fromLatin1(text); };
}

// Builds the case for a position in a list. A list of 3 gives 0 and 2 as the ends to keep, and -1
// and 3 as the values to refuse.
RangeCase Indexes(const char* label, const char* key, std::function<qsizetype()> count,
                  std::function<double(const core::Preferences&)> field) {
  return {label,
          key,
          Fixed("0"),
          [count] { return QString::number(count() - 1); },
          Fixed("-1"),
          [count] { return QString::number(count()); },
          std::move(field)};
}

class PreferenceRangeTest : public testing::TestWithParam<RangeCase> {
 protected:
  // Each call replaces the whole file, so the key under test is the only one set and nothing of
  // the value tried before remains.
  double Loaded(const QString& value) {
    const QString path = m_dir.filePath(QStringLiteral("Velotool.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Preferences]\r\n" + QByteArray(GetParam().key) + '=' + value.toLatin1() + "\r\n");
    // Closing writes out the buffered bytes; LoadPreferences opens the file by its path and might
    // otherwise find it empty.
    f.close();
    return GetParam().field(core::LoadPreferences(path));
  }
  QTemporaryDir m_dir;
};

TEST_P(PreferenceRangeTest, KeepsBothEndsAndRefusesPastThem) {
  const RangeCase& c = GetParam();
  // The default is taken from a fresh Preferences and not written in the table, so changing a
  // default needs no change here unless it becomes the top of its range.
  const double fallback = c.field(core::Preferences{});
  // Exact comparison works for fractions such as 0.1 too, since the same decimal text gives the
  // same double on both sides.
  EXPECT_EQ(Loaded(c.lowest()), c.lowest().toDouble());
  EXPECT_EQ(Loaded(c.highest()), c.highest().toDouble());
  // Were the highest value also the default, a loader that refused it would look just like one
  // that kept it. The lowest has no such check, as a default may well be 0.
  EXPECT_NE(c.highest().toDouble(), fallback);
  EXPECT_EQ(Loaded(c.belowLowest()), fallback);
  EXPECT_EQ(Loaded(c.aboveHighest()), fallback);
}

// The rows made by Indexes follow their lists by themselves, except those with a literal count: 4
// overwriting options allow 0 to 3, and 2 engines or contents allow 0 and 1, so a new enum value
// needs a new count here. For MP3AlgoQuality, position 0 stands for quality 9, which gives 10
// positions, 0 to 9.
INSTANTIATE_TEST_SUITE_P(
    Keys, PreferenceRangeTest,
    testing::Values(
        Indexes("OutputFormat", "OutputFormat", FormatCount,
                [](const core::Preferences& p) { return double(p.Conversion.OutputFormat); }),
        Indexes("MP3Bitrate", "MP3Bitrate", [] { return conversion::MP3BitrateItems().size(); },
                [](const core::Preferences& p) { return double(p.Conversion.MP3Bitrate); }),
        Indexes("MP3SampleRate", "MP3SampleRate", [] { return conversion::MP3SampleRateItems().size(); },
                [](const core::Preferences& p) { return double(p.Conversion.MP3SampleRate); }),
        // The slider's positions, each a LAME quality from 9 down to 0.
        Indexes("MP3AlgoQuality", "MP3AlgoQuality", [] { return qsizetype(conversion::LameQuality(0) + 1); },
                [](const core::Preferences& p) { return double(p.Conversion.MP3AlgoQuality); }),
        Indexes("OGGBitrate", "OGGBitrate", [] { return conversion::OGGBitrateItems().size(); },
                [](const core::Preferences& p) { return double(p.Conversion.OGGBitrate); }),
        Indexes("OGGSampleRate", "OGGSampleRate", [] { return conversion::OGGSampleRateItems().size(); },
                [](const core::Preferences& p) { return double(p.Conversion.OGGSampleRate); }),
        Indexes("AACQuantizationQuality", "AACQuantizationQuality", [] { return conversion::AACQualityItems().size(); },
                [](const core::Preferences& p) { return double(p.Conversion.AACQuantizationQuality); }),
        Indexes("M4BQuantizationQuality", "M4BQuantizationQuality", [] { return conversion::AACQualityItems().size(); },
                [](const core::Preferences& p) { return double(p.Conversion.M4BQuantizationQuality); }),
        Indexes("FLACCompressionLevel", "FLACCompressionLevel",
                [] { return conversion::FLACCompressionItems().size(); },
                [](const core::Preferences& p) { return double(p.Conversion.FLACCompressionLevel); }),
        Indexes("OpusBitrate", "OpusBitrate", [] { return conversion::OpusBitrateItems().size(); },
                [](const core::Preferences& p) { return double(p.Conversion.OpusBitrate); }),
        Indexes("OverwritingOption", "OverwritingOption", [] { return qsizetype(4); },
                [](const core::Preferences& p) { return double(p.Conversion.OverwritingOption); }),
        Indexes("TimeStretchEngine", "TimeStretchEngine", [] { return qsizetype(2); },
                [](const core::Preferences& p) { return double(p.TimeStretchEngine); }),
        Indexes("StretchContent", "StretchContent", [] { return qsizetype(2); },
                [](const core::Preferences& p) { return double(p.StretchContent); }),
        RangeCase{"ConversionJobs", "ConversionJobs", Fixed("0"), Fixed("1024"), Fixed("-1"), Fixed("1025"),
                  [](const core::Preferences& p) { return double(p.ConversionJobs); }},
        RangeCase{"LongestPause", "LongestPause", Fixed("0.1"), Fixed("5"), Fixed("0.09"), Fixed("5.01"),
                  [](const core::Preferences& p) { return p.Conversion.LongestPause; }},
        RangeCase{"PauseThreshold", "PauseThreshold", Fixed("-80"), Fixed("-10"), Fixed("-80.5"), Fixed("-9.5"),
                  [](const core::Preferences& p) { return p.Conversion.PauseThreshold; }},
        RangeCase{"LoudnessTarget", "LoudnessTarget", Fixed("-70"), Fixed("-5"), Fixed("-70.1"), Fixed("-4.9"),
                  [](const core::Preferences& p) { return p.Conversion.LoudnessTarget; }},
        RangeCase{"TruePeakCeiling", "TruePeakCeiling", Fixed("-20"), Fixed("0"), Fixed("-20.1"), Fixed("0.1"),
                  [](const core::Preferences& p) { return p.Conversion.TruePeakCeiling; }}),
    vt::test::LabelOf());

}  // namespace
