#include "conversion/option_tables.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <span>

namespace vt::conversion {
namespace {

constexpr auto kMP3Bitrates = std::to_array<const char*>(
    {"32", "40", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320"});
// Index 0 is the automatic rate, which puts no argument on the command line.
constexpr auto kMP3SampleRates = std::to_array<const char*>({"", "22.05", "32", "44.1", "48"});
constexpr auto kOGGBitrates = std::to_array<const char*>(
    {"32", "48", "56", "64", "80", "96", "112", "128", "160", "192", "224", "256", "320"});
constexpr auto kOGGSampleRates = std::to_array<const char*>({"", "22050", "32000", "44100", "48000"});
constexpr auto kAACQualities = std::to_array<const char*>({"10", "20", "30", "40", "50", "60", "70",
                                                           "80", "90", "100", "110", "120", "130", "140",
                                                           "150", "200", "300", "400", "500"});
constexpr auto kOpusBitrates =
    std::to_array<const char*>({"16", "24", "32", "48", "56", "64", "96", "128", "160", "192", "256"});
// The two sample-rate lists of the dialog: "<Auto>", then the rates in Hz.
constexpr auto kSampleRateItems = std::to_array<const char*>({"<Auto>", "22050", "32000", "44100", "48000"});

// The preferences file takes the indexes of these tables by counts that core holds.
static_assert(kMP3Bitrates.size() == core::kMP3BitrateCount);
static_assert(kMP3SampleRates.size() == core::kMP3SampleRateCount);
static_assert(kOGGBitrates.size() == core::kOGGBitrateCount);
static_assert(kOGGSampleRates.size() == core::kOGGSampleRateCount);
static_assert(kAACQualities.size() == core::kAACQualityCount);
static_assert(kOpusBitrates.size() == core::kOpusBitrateCount);
static_assert(kSampleRateItems.size() == core::kMP3SampleRateCount &&
              kSampleRateItems.size() == core::kOGGSampleRateCount);

using core::OutputFormatKind;
// FAAC is used where it is found; without it the built-in encoder writes the M4A, so a missing
// faac is no failure.
constexpr std::array<OutputFormatRow, core::kOutputFormatCount> kOutputFormats = {{
    {OutputFormatKind::MP3, u".mp3", u"lame", core::MessageId::EncoderMissingLame, {u"MP3", nullptr, nullptr}},
    {OutputFormatKind::OGG, u".ogg", u"oggenc", core::MessageId::EncoderMissingOggEnc, {u"OGG", nullptr, nullptr}},
    {OutputFormatKind::AAC, u".m4a", u"faac", std::nullopt, {u"AAC", u"MP4", u"M4A"}, true},
    {OutputFormatKind::WAV, u".wav", u"", std::nullopt, {u"WAV", u"PCM", nullptr}},
    {OutputFormatKind::M4B, u".m4b", u"", std::nullopt, {u"M4B", nullptr, nullptr}, true},
    {OutputFormatKind::FLAC, u".flac", u"", std::nullopt, {u"FLAC", nullptr, nullptr}, true},
    {OutputFormatKind::OPUS, u".opus", u"", std::nullopt, {u"OPUS", nullptr, nullptr}, true},
}};
// OutputFormatTable uses the enum value as the row index, so a row out of place would hand one
// format's extension and encoder to another. This stops the build instead.
static_assert([] {
  for (std::size_t i = 0; i < kOutputFormats.size(); ++i)
    if (static_cast<std::size_t>(kOutputFormats[i].Format) != i) return false;
  return true;
}(), "one row per format, in the order of their values");

QString At(std::span<const char* const> table, int index) {
  // An index equal to the size is already outside. For a sample rate, index 4 gives "48" and index
  // 5 an empty text, which a caller cannot tell from the automatic rate at index 0.
  if (index < 0 || static_cast<std::size_t>(index) >= table.size()) return {};
  return QString::fromLatin1(table[static_cast<std::size_t>(index)]);
}

QStringList All(std::span<const char* const> table) {
  QStringList items;
  for (const char* text : table) items << QString::fromLatin1(text);
  return items;
}

}  // namespace

const OutputFormatRow& OutputFormatTable(core::OutputFormatKind format) {
  // A value no row has (only a cast makes one) has no extension, encoder or names.
  static constexpr OutputFormatRow kNone{OutputFormatKind::MP3, u"", u"", std::nullopt, {nullptr, nullptr, nullptr}, false};
  const auto index = static_cast<std::size_t>(format);
  return index < kOutputFormats.size() ? kOutputFormats[index] : kNone;
}

std::optional<core::OutputFormatKind> OutputFormatNamed(const QString& name) {
  for (const OutputFormatRow& row : kOutputFormats) {
    for (const char16_t* known : row.CommandLineNames) {
      // Padding entries are passed over before any text is made from them, so an empty name
      // matches no row. "m4a" fails on the MP3 and OGG rows and matches the third name of the AAC
      // row.
      if (known != nullptr && name.compare(QString::fromUtf16(known), Qt::CaseInsensitive) == 0) return row.Format;
    }
  }
  return std::nullopt;
}

QString MP3BitrateText(int index) { return At(kMP3Bitrates, index); }
QString MP3SampleRateText(int index) { return At(kMP3SampleRates, index); }
QString OGGBitrateText(int index) { return At(kOGGBitrates, index); }
QString OGGSampleRateText(int index) { return At(kOGGSampleRates, index); }
QString AACQualityText(int index) { return At(kAACQualities, index); }
QString OpusBitrateText(int index) { return At(kOpusBitrates, index); }

int AACBitRate(int qualityIndex, int channels) {
  // FAAC's quality 100 comes out near 64 kbps a channel for music at 44.1 kHz and grows about in
  // proportion; the built-in encoder is given that rate, kept between 16 kbps a channel (below it
  // FFmpeg's encoder falls apart) and 160 (where it stops gaining).
  const int quality = AACQualityText(qualityIndex).toInt();
  const int perChannelKbps = std::clamp(quality * 64 / 100, 16, 160);
  return perChannelKbps * 1000 * std::max(channels, 1);
}

QStringList MP3BitrateItems() { return All(kMP3Bitrates); }
QStringList MP3SampleRateItems() { return All(kSampleRateItems); }
QStringList OGGBitrateItems() { return All(kOGGBitrates); }
QStringList OGGSampleRateItems() { return All(kSampleRateItems); }
QStringList AACQualityItems() { return All(kAACQualities); }
QStringList FLACCompressionItems() {
  QStringList items;
  for (int level = 0; level < core::kFLACCompressionLevelCount; ++level) items << QString::number(level);
  items.first() += QCoreApplication::translate("vt::conversion", " (fastest)");
  items.last() += QCoreApplication::translate("vt::conversion", " (smallest)");
  return items;
}
QStringList OpusBitrateItems() { return All(kOpusBitrates); }

int LameQuality(int sliderPosition) { return core::kMP3AlgoQualityCount - 1 - sliderPosition; }

}  // namespace vt::conversion
