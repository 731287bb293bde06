#include "conversion/encoder_command_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "conversion/option_tables.h"

using namespace Qt::Literals::StringLiterals;

namespace vt::conversion {
namespace {

// "%u" of a signed value, as the format text gives it.
QString Unsigned(int value) { return QString::number(static_cast<std::uint32_t>(value)); }

// The track number the line carries, or -1 for none.
int TrackNumber(const EncoderCommandInput& input) {
  // Autonumbering wins over the tag: at ListPosition 3 with TrackNo 7 the line carries 3 when it
  // is on and 7 when it is off.
  return input.Autonumerate ? input.ListPosition : input.Tags.TrackNo;
}

// The tag fields in the order the command lines carry them.
enum TagField { kTrack, kTitle, kArtist, kAlbum, kYear, kTagFields };
using TagOptions = std::array<const char*, kTagFields>;

struct TagValue {
  TagField Field;
  QString Text;      // as the field is given, numbers unquoted
  int Number = 0;    // of the track and the year
};

// The track, title, artist, album and year an output carries, which every encoder shares and
// each spells its own way.
std::vector<TagValue> TagValues(const EncoderCommandInput& input) {
  const core::TTags& tags = input.Tags;
  std::vector<TagValue> values;
  if (const int track = TrackNumber(input); input.Autonumerate || track != -1)
    values.push_back({kTrack, Unsigned(track), track});
  if (!tags.Title.isEmpty()) values.push_back({kTitle, tags.Title});
  if (!tags.Artist.isEmpty()) values.push_back({kArtist, tags.Artist});
  if (!tags.Album.isEmpty()) values.push_back({kAlbum, tags.Album});
  if (tags.Year != -1) values.push_back({kYear, Unsigned(tags.Year), tags.Year});
  return values;
}

void AppendTags(QString& line, const EncoderCommandInput& input, const TagOptions& names) {
  for (const TagValue& value : TagValues(input)) {
    const bool number = value.Field == kTrack || value.Field == kYear;
    line += u' ' + QLatin1String(names[value.Field]) + u' ' + (number ? value.Text : QuoteCmdArg(value.Text));
  }
}

QString LameLine(const core::ConversionOptions& o, const EncoderCommandInput& input) {
  QString line = QuoteCmdArg(input.EncoderPath);
  line += u" -b "_s + MP3BitrateText(o.MP3Bitrate) + u" --cbr"_s;
  // A rate of 0 leaves the option out, so the encoder settles the rate itself.
  if (o.MP3SampleRate != 0) line += u" --resample "_s + MP3SampleRateText(o.MP3SampleRate);
  line += u" -q "_s + Unsigned(LameQuality(o.MP3AlgoQuality));
  line += u" --add-id3v2"_s;
  AppendTags(line, input, {"--tn", "--tt", "--ta", "--tl", "--ty"});
  if (!input.Tags.Comment.isEmpty()) line += u" --tc "_s + QuoteCmdArg(input.Tags.Comment);
  // lame takes its first bare argument as the input and the second as the output, so "-" (standard
  // input) has to come before the name.
  line += u" -"_s;
  // lame takes its output name as a bare argument, so a name beginning with "-" would be read
  // as an option; "./" keeps it a name in the output folder.
  const QString& name = input.OutputName;
  line += u' ' + QuoteCmdArg(name.startsWith(u'-') ? u"./"_s + name : name);
  return line;
}

QString OggEncLine(const core::ConversionOptions& o, const EncoderCommandInput& input) {
  QString line = QuoteCmdArg(input.EncoderPath);
  line += u" -b "_s + OGGBitrateText(o.OGGBitrate);
  if (o.OGGSampleRate != 0) line += u" --resample "_s + OGGSampleRateText(o.OGGSampleRate);
  AppendTags(line, input, {"--tracknum", "--title", "--artist", "--album", "--date"});
  // oggenc expects NAME=value here. The comment say "hi" becomes --comment="comment=say hi", which
  // SplitCommandLine returns as the single argument --comment=comment=say hi, because the bare and
  // the quoted piece touch.
  if (!input.Tags.Comment.isEmpty())
    line += u" --comment="_s + QuoteCmdArg(u"comment="_s + StripDoubleQuotes(input.Tags.Comment));
  line += u" -o "_s + QuoteCmdArg(input.OutputName);
  line += u" -"_s;
  return line;
}

QString FaacLine(const core::ConversionOptions& o, const EncoderCommandInput& input) {
  QString line = QuoteCmdArg(input.EncoderPath);
  line += u" -q "_s + AACQualityText(o.AACQuantizationQuality);
  line += u" -w -s"_s;
  AppendTags(line, input, {"--track", "--title", "--artist", "--album", "--year"});
  if (!input.Tags.Comment.isEmpty()) line += u" --comment "_s + QuoteCmdArg(input.Tags.Comment);
  line += u" -o "_s + QuoteCmdArg(input.OutputName);
  line += u" -"_s;
  return line;
}

}  // namespace

core::TTags OutputTags(const EncoderCommandInput& input) {
  core::TTags tags = input.Tags;
  tags.TrackNo = std::max(TrackNumber(input), -1);
  tags.Year = std::max(tags.Year, -1);
  return tags;
}

QString QuoteCmdArg(const QString& text) {
  QString quoted = text;
  // a"b becomes "a""b". Empty text becomes "", which still splits into one empty argument instead
  // of vanishing.
  quoted.replace(u'"', u"\"\""_s);
  return u'"' + quoted + u'"';
}

QString StripDoubleQuotes(const QString& text) {
  QString stripped = text;
  stripped.remove(u'"');
  return stripped;
}

EncoderCommand BuildEncoderCommandLine(const core::ConversionOptions& options,
                                       const EncoderCommandInput& input) {
  switch (options.OutputFormat) {
    case core::OutputFormatKind::MP3: return {LameLine(options, input), false};
    case core::OutputFormatKind::OGG: return {OggEncLine(options, input), false};
    case core::OutputFormatKind::AAC: return {FaacLine(options, input), false};
    case core::OutputFormatKind::WAV: return {input.OutputName, true};
    // Written by the built-in encoder (BuiltInEncoderStart): no command line.
    case core::OutputFormatKind::M4B:
    case core::OutputFormatKind::FLAC:
    case core::OutputFormatKind::OPUS: return {};
  }
  return {};
}

audio::FfmpegEncoderStart BuiltInEncoderStart(const core::ConversionOptions& options,
                                              const EncoderCommandInput& input, int sampleRate, int channels) {
  audio::FfmpegEncoderStart start;
  start.SampleRate = sampleRate;
  start.Channels = channels;
  switch (options.OutputFormat) {
    case core::OutputFormatKind::M4B:
      start.BitRate = AACBitRate(options.M4BQuantizationQuality, channels);
      break;
    case core::OutputFormatKind::FLAC:
      start.Codec = audio::BuiltInCodec::Flac;
      start.CompressionLevel = options.FLACCompressionLevel;
      break;
    case core::OutputFormatKind::OPUS:
      start.Codec = audio::BuiltInCodec::Opus;
      start.OutputSampleRate = kOpusSampleRate;
      start.BitRate = OpusBitrateText(options.OpusBitrate).toInt() * 1000;
      break;
    default:  // AAC; FAAC keeps the source's rate, and so does the built-in encoder
      start.BitRate = AACBitRate(options.AACQuantizationQuality, channels);
      break;
  }
  // The container's own keys; no shell is involved, so every text is kept as it is. A negative
  // number is no track or year (the command lines show it as a huge unsigned one).
  static constexpr TagOptions kKeys = {"track", "title", "artist", "album", "date"};
  for (const TagValue& value : TagValues(input)) {
    if ((value.Field == kTrack || value.Field == kYear) && value.Number < 0) continue;
    start.Metadata.emplace_back(QLatin1String(kKeys[value.Field]), value.Text);
  }
  if (!input.Tags.Comment.isEmpty()) start.Metadata.emplace_back(u"comment"_s, input.Tags.Comment);
  return start;
}

QStringList SplitCommandLine(const QString& line) {
  QStringList args;
  QString current;
  bool inArgument = false;  // an argument has begun, even an empty quoted one
  bool quoted = false;
  for (qsizetype k = 0; k < line.size(); ++k) {
    const QChar c = line.at(k);
    if (quoted) {
      if (c != u'"') {
        current += c;
      } else if (k + 1 < line.size() && line.at(k + 1) == u'"') {
        // A doubled quote inside quotes gives one literal quote. The index must also step over its
        // second half, which would otherwise be read as the closing quote.
        current += u'"';
        ++k;
      } else {
        // This ends the quoted piece, not the argument: text that follows without a blank is still
        // added to current.
        quoted = false;
      }
    } else if (c == u' ' || c == u'\t') {
      // Testing the flag and not the length of current keeps "" as an argument, while a run of
      // several blanks adds none.
      if (inArgument) args << current;
      current.clear();
      inArgument = false;
    } else {
      inArgument = true;
      if (c == u'"')
        quoted = true;
      else
        current += c;
    }
  }
  // The last argument has no blank after it to end it. A quote left open also ends here, with the
  // text gathered so far.
  if (inArgument) args << current;
  return args;
}

}  // namespace vt::conversion
