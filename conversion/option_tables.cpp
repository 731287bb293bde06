/*
 * Turns stored option indexes into encoder argument texts and dialog item texts, all from constant
 * tables. Argument texts are read through At, which checks the bounds. The bitrate and quality
 * lists are copied by All in table order, so a list position and a stored index mean the same
 * entry. The sample-rate lists are written out in SampleRateItems instead, because their tables
 * hold an empty text at index 0. Format rows are found by enum value or by searching their
 * command-line names.
 */
#include "conversion/option_tables.h"

#include <array>
#include <span>

namespace vt::conversion {
namespace {

// The position in a table is the stored index, so inserting or reordering entries changes what
// existing settings mean. The tables are not interchangeable: index 8 is "128" here but "160" in
// kOGGBitrates.
constexpr std::array<const char*, 14> kMP3Bitrates = {"32",  "40",  "48",  "56",  "64",
                                                      "80",  "96",  "112", "128", "160",
                                                      "192", "224", "256", "320"};
// Index 0 is the automatic rate, which puts no argument on the command line.
constexpr std::array<const char*, 5> kMP3SampleRates = {"", "22.05", "32", "44.1", "48"};
constexpr std::array<const char*, 13> kOGGBitrates = {"32",  "48",  "56",  "64",  "80",
                                                      "96",  "112", "128", "160", "192",
                                                      "224", "256", "320"};
constexpr std::array<const char*, 5> kOGGSampleRates = {"", "22050", "32000", "44100", "48000"};
constexpr std::array<const char*, 19> kAACQualities = {
    "10",  "20",  "30",  "40",  "50",  "60",  "70",  "80",  "90", "100",
    "110", "120", "130", "140", "150", "200", "300", "400", "500"};
constexpr const char* kAutoItem = "<Auto>";

using core::OutputFormatKind;
constexpr std::array<OutputFormatRow, 4> kOutputFormats = {{
    {OutputFormatKind::MP3, u".mp3", u"lame", core::MessageId::EncoderMissingLame, {u"MP3", nullptr, nullptr}},
    {OutputFormatKind::OGG, u".ogg", u"oggenc", core::MessageId::EncoderMissingOggEnc, {u"OGG", nullptr, nullptr}},
    {OutputFormatKind::AAC, u".m4a", u"faac", core::MessageId::EncoderMissingFaac, {u"AAC", u"MP4", u"M4A"}},
    {OutputFormatKind::WAV, u".wav", u"", std::nullopt, {u"WAV", u"PCM", nullptr}},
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

// The order must follow both sample-rate tables: item 3 shows "44100" and stands for "44.1" in the
// MP3 table and "44100" in the OGG table.
QStringList SampleRateItems() {
  return {QString::fromLatin1(kAutoItem), QStringLiteral("22050"), QStringLiteral("32000"),
          QStringLiteral("44100"), QStringLiteral("48000")};
}

}  // namespace

const OutputFormatRow& OutputFormatTable(core::OutputFormatKind format) {
  // A value no row has (only a cast makes one) has no extension, encoder or names.
  static constexpr OutputFormatRow kNone{OutputFormatKind::MP3, u"", u"", std::nullopt, {nullptr, nullptr, nullptr}};
  const auto index = static_cast<std::size_t>(format);
  // The unsigned cast puts even a negative value past the end, so one comparison covers both
  // sides. Both results have static storage, so the returned reference stays valid. The fallback
  // row carries MP3 as its Format and is recognised only by its empty texts.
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

QStringList MP3BitrateItems() { return All(kMP3Bitrates); }
QStringList MP3SampleRateItems() { return SampleRateItems(); }
QStringList OGGBitrateItems() { return All(kOGGBitrates); }
QStringList OGGSampleRateItems() { return SampleRateItems(); }
QStringList AACQualityItems() { return All(kAACQualities); }

// Reverses the scale: slider 0 gives 9, LAME's fastest setting, and slider 9 gives 0, its slowest.
// Nothing is clamped, so the position must already lie in 0 to 9.
int LameQuality(int sliderPosition) { return 9 - sliderPosition; }

}  // namespace vt::conversion
