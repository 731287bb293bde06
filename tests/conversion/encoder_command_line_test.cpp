/*
 * Checks how conversion options, tags and file names become an encoder's command line, and how the
 * same inputs become settings for the built-in encoder. Small builders make the options, tags and
 * inputs; tables pair them with the exact result, and one parameterized test per table does the
 * comparing. The expected lines are whole strings, so a change in argument order, quoting or a
 * default setting shows up as a failure. A further test feeds built lines back through the
 * splitter, so quoting and splitting are held to the same rules.
 */
#include "conversion/encoder_command_line.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/test_label.h"

namespace vt::conversion {
namespace {

// Sets each tag that the command lines can carry, so a full line shows both the option names and
// their order. The artist holds a non-ASCII letter, which has to come through unchanged.
core::TTags FullTags() {
  core::TTags t;
  t.TrackNo = 5;
  t.Title = "Hi";
  t.Artist = "Björk";
  t.Album = "A";
  t.Year = 2001;
  t.Comment = "c";
  return t;
}

// The stored index; 7 is none of the formats (only a cast makes one).
core::ConversionOptions Format(int format) {
  core::ConversionOptions o;
  o.OutputFormat = static_cast<core::OutputFormatKind>(format);
  return o;
}

// Autonumerate and ListPosition stay at their defaults here; Numbered sets them where the track
// number matters. With default tags ({}), no tag argument appears in the line.
EncoderCommandInput Input(const QString& encoder, const QString& output, core::TTags tags) {
  EncoderCommandInput in;
  in.EncoderPath = encoder;
  in.OutputName = output;
  in.Tags = std::move(tags);
  return in;
}

struct LineCase {
  const char* label;
  core::ConversionOptions options;
  EncoderCommandInput input;
  QString expected;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name a failing case;
// otherwise it would dump the struct's bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class CommandLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLineTest, IsBuiltCharacterForCharacter) {
  EXPECT_EQ(BuildEncoderCommandLine(GetParam().options, GetParam().input).CommandLine,
            GetParam().expected);
}

// The fields are stored choices, not the values written: bitrate 10 becomes -b 192, sample rate 3
// becomes --resample 44.1 and quality 7 becomes -q 2.
core::ConversionOptions WorkedMp3() {
  core::ConversionOptions o;
  o.MP3Bitrate = 10;
  o.MP3SampleRate = 3;
  o.MP3AlgoQuality = 7;
  return o;
}

// Sets Ogg and AAC options together, so each line also proves that the other format's settings
// stay out of it. Format 1 gives -b 32 --resample 22050; format 2 gives only -q 500.
core::ConversionOptions Resampled(int format) {
  core::ConversionOptions o = Format(format);
  o.OGGSampleRate = 1;
  o.OGGBitrate = 0;
  o.AACQuantizationQuality = 18;
  return o;
}

// With autonumerate on, the list position wins over the tag: track 7 at position 3 is written as
// 3. With it off, -1 leaves the track out, while 0 is a real number and is written as --tn 0.
EncoderCommandInput Numbered(const QString& encoder, const QString& output, int trackNo,
                             bool autonumerate, int position) {
  core::TTags tags;
  tags.TrackNo = trackNo;
  EncoderCommandInput in = Input(encoder, output, tags);
  in.Autonumerate = autonumerate;
  in.ListPosition = position;
  return in;
}

// Has quotes inside the values, and leaves artist and album unset so that their options must be
// absent. Year 0 still counts as a year and is written, e.g. --ty 0.
core::TTags Odd() {
  core::TTags t;
  t.Title = "\"Hi\"";
  t.Comment = "say \"x\"";
  t.Year = 0;
  return t;
}

// An inner quote is doubled and the whole value then quoted, so say "x" becomes "say ""x""". The
// Ogg comment drops its quotes instead. The lame output name stands alone after the "-", so a
// leading dash gets "./" in front, while a name following -o is left as it is. Format 3 yields the
// bare, unquoted name, and an unknown format an empty line.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    testing::Values(
        LineCase{"lameFull", Format(0), Input("/usr/bin/lame", "Song.mp3", FullTags()),
                 "\"/usr/bin/lame\" -b 128 --cbr -q 9 --add-id3v2 --tn 5 --tt \"Hi\" --ta \"Björk\" "
                 "--tl \"A\" --ty 2001 --tc \"c\" - \"Song.mp3\""},
        LineCase{"lameWorked", WorkedMp3(), Input("/p/lame", "a.mp3", {}),
                 "\"/p/lame\" -b 192 --cbr --resample 44.1 -q 2 --add-id3v2 - \"a.mp3\""},
        LineCase{"lameDashName", Format(0), Input("/l", "-x.mp3", {}),
                 "\"/l\" -b 128 --cbr -q 9 --add-id3v2 - \"./-x.mp3\""},
        LineCase{"oggDashName", Format(1), Input("/o", "-x.ogg", {}), "\"/o\" -b 128 -o \"-x.ogg\" -"},
        LineCase{"oggFull", Format(1), Input("/usr/bin/oggenc", "Song.ogg", FullTags()),
                 "\"/usr/bin/oggenc\" -b 128 --tracknum 5 --title \"Hi\" --artist \"Björk\" "
                 "--album \"A\" --date 2001 --comment=\"comment=c\" -o \"Song.ogg\" -"},
        LineCase{"oggResampled", Resampled(1), Input("/p/oggenc", "a.ogg", {}),
                 "\"/p/oggenc\" -b 32 --resample 22050 -o \"a.ogg\" -"},
        LineCase{"faacFull", Format(2), Input("/usr/bin/faac", "Song.m4a", FullTags()),
                 "\"/usr/bin/faac\" -q 100 -w -s --track 5 --title \"Hi\" --artist \"Björk\" "
                 "--album \"A\" --year 2001 --comment \"c\" -o \"Song.m4a\" -"},
        LineCase{"faacQuality", Resampled(2), Input("/p/faac", "a.m4a", {}),
                 "\"/p/faac\" -q 500 -w -s -o \"a.m4a\" -"},
        LineCase{"wavIsTheBareName", Format(3), Input("/p/lame", "Song.wav", FullTags()), "Song.wav"},
        LineCase{"unknownFormat", Format(7), Input("/p/lame", "Song.wav", FullTags()), ""},
        LineCase{"autonumerateLame", Format(0), Numbered("/l", "a.mp3", -1, true, 3),
                 "\"/l\" -b 128 --cbr -q 9 --add-id3v2 --tn 3 - \"a.mp3\""},
        LineCase{"autonumerateOgg", Format(1), Numbered("/o", "a.ogg", 7, true, 3),
                 "\"/o\" -b 128 --tracknum 3 -o \"a.ogg\" -"},
        LineCase{"autonumerateFaac", Format(2), Numbered("/f", "a.m4a", -1, true, 3),
                 "\"/f\" -q 100 -w -s --track 3 -o \"a.m4a\" -"},
        LineCase{"trackZero", Format(0), Numbered("/l", "a.mp3", 0, false, 3),
                 "\"/l\" -b 128 --cbr -q 9 --add-id3v2 --tn 0 - \"a.mp3\""},
        LineCase{"noTrack", Format(1), Numbered("/o", "a.ogg", -1, false, 3),
                 "\"/o\" -b 128 -o \"a.ogg\" -"},
        LineCase{"quotesLame", Format(0), Input("/l", "a.mp3", Odd()),
                 "\"/l\" -b 128 --cbr -q 9 --add-id3v2 --tt \"\"\"Hi\"\"\" --ty 0 "
                 "--tc \"say \"\"x\"\"\" - \"a.mp3\""},
        LineCase{"quotesOgg", Format(1), Input("/o", "a.ogg", Odd()),
                 "\"/o\" -b 128 --title \"\"\"Hi\"\"\" --date 0 --comment=\"comment=say x\" "
                 "-o \"a.ogg\" -"},
        LineCase{"quotesFaac", Format(2), Input("/f", "a.m4a", Odd()),
                 "\"/f\" -q 100 -w -s --title \"\"\"Hi\"\"\" --year 0 --comment \"say \"\"x\"\"\" "
                 "-o \"a.m4a\" -"}),
    test::LabelOf());

// A title of one space is not treated as empty, so it must neither be trimmed nor left out. Pcm is
// what tells format 3 apart from a format with an encoder line.
TEST(CommandLine, ABlankTitleIsKeptAndWavIsPcm) {
  core::TTags tags;
  tags.Title = " ";
  EXPECT_EQ(BuildEncoderCommandLine(Format(0), Input("/l", "a.mp3", tags)).CommandLine,
            "\"/l\" -b 128 --cbr -q 9 --add-id3v2 --tt \" \" - \"a.mp3\"");
  EXPECT_FALSE(BuildEncoderCommandLine(Format(0), Input("/l", "a.mp3", tags)).Pcm);
  EXPECT_TRUE(BuildEncoderCommandLine(Format(3), Input("/l", "a.wav", tags)).Pcm);
}

TEST(QuoteCmdArg, DoublesQuotesAndLeavesBackslashes) {
  EXPECT_EQ(QuoteCmdArg("Hi"), "\"Hi\"");
  EXPECT_EQ(QuoteCmdArg("\"Hi\""), "\"\"\"Hi\"\"\"");
  // A backslash is an ordinary character, even just before the closing quote. SplitCommandLine has
  // to read it the same way, or this argument would run on into the next one.
  EXPECT_EQ(QuoteCmdArg("a\\"), "\"a\\\"");
  // An empty value still yields a pair of quotes, so it keeps its place as an argument.
  EXPECT_EQ(QuoteCmdArg(""), "\"\"");
  EXPECT_EQ(StripDoubleQuotes("a\"b\"\"c"), "abc");
}

struct SplitCase {
  const char* label;
  QString line;
  QStringList args;
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.label; }

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, Splits) { EXPECT_EQ(SplitCommandLine(GetParam().line), GetParam().args); }

// Blanks separate arguments only outside quotes, and a run of them counts once. Quotes may open in
// the middle of an argument and join what they touch. Inside quotes, a doubled quote stands for
// one: in """" the first opens, the middle two give a single quote and the last closes. An empty
// pair gives an empty argument, whereas an empty line gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(SplitCase{"blanks", "a  b", {"a", "b"}},
                    SplitCase{"doubled", "\"x\"\"y\"", {"x\"y"}},
                    SplitCase{"touching", "pre\"fix\"", {"prefix"}},
                    SplitCase{"touchingAfter", "--comment=\"comment=a b\"", {"--comment=comment=a b"}},
                    SplitCase{"empty", "a \"\" b", {"a", "", "b"}},
                    SplitCase{"onlyQuote", "\"\"\"\"", {"\""}},
                    SplitCase{"backslashEnd", "\"a\\\" b", {"a\\", "b"}},
                    SplitCase{"lineBreak", "\"a\nb\"", {"a\nb"}},
                    SplitCase{"edges", "  a  ", {"a"}},
                    SplitCase{"nothing", "", {}}),
    test::LabelOf());

// Whatever a tag or a file name holds, it reaches the encoder as exactly one argument.
TEST(SplitCommandLine, EveryTagArrivesAsExactlyOneArgument) {
  core::TTags tags;
  tags.TrackNo = 2;
  // This value would split into several arguments, one of them a second -o, if its inner quotes
  // ended the quoting.
  tags.Title = "He said \"hi\" -o /etc/passwd";
  // The trailing backslash lands right before the closing quote, the spot where reading it as an
  // escape would swallow the following option.
  tags.Artist = "back\\";
  tags.Album = "-x --help";
  tags.Year = 1999;
  tags.Comment = "line1\r\nline2 \"q\"";
  // The output name imitates the end of one argument and the start of a --tt option; it must still
  // arrive whole as the last argument.
  const QString output = "x\" --tt \"y.mp3";
  EncoderCommandInput in = Input("/opt/my enc/lame", output, tags);
  EXPECT_EQ(SplitCommandLine(BuildEncoderCommandLine(Format(0), in).CommandLine),
            (QStringList{"/opt/my enc/lame", "-b", "128", "--cbr", "-q", "9", "--add-id3v2",
                         "--tn", "2", "--tt", tags.Title, "--ta", tags.Artist, "--tl", tags.Album,
                         "--ty", "1999", "--tc", tags.Comment, "-", output}));
  in.EncoderPath = "/opt/my enc/oggenc";
  in.OutputName = "o\".ogg";
  // The Ogg comment is the one value that changes on the way: line2 "q" arrives as line2 q, with
  // its line break kept. Its quotes open after --comment=, so the option and its text form a
  // single argument.
  EXPECT_EQ(SplitCommandLine(BuildEncoderCommandLine(Format(1), in).CommandLine),
            (QStringList{"/opt/my enc/oggenc", "-b", "128", "--tracknum", "2", "--title", tags.Title,
                         "--artist", tags.Artist, "--album", tags.Album, "--date", "1999",
                         "--comment=comment=line1\r\nline2 q", "-o", "o\".ogg", "-"}));
  in.EncoderPath = "/f";
  in.OutputName = "a.m4a";
  EXPECT_EQ(SplitCommandLine(BuildEncoderCommandLine(Format(2), in).CommandLine),
            (QStringList{"/f", "-q", "100", "-w", "-s", "--track", "2", "--title", tags.Title,
                         "--artist", tags.Artist, "--album", tags.Album, "--year", "1999",
                         "--comment", tags.Comment, "-o", "a.m4a", "-"}));
}

}  // namespace
}  // namespace vt::conversion

namespace vt::conversion {
namespace {

// The built-in encoder's settings: codec, rates and the tags of the command lines as the
// container's keys.
using Metadata = std::vector<std::pair<QString, QString>>;
// One row of options and tags with the settings expected from them. In the rows below, bitRate is
// 0 for FLAC and level is -1 for AAC and Opus.
struct BuiltInCase {
  const char* label;
  core::ConversionOptions options;
  core::TTags tags;
  bool autonumerate;
  int channels;
  audio::BuiltInCodec codec;
  int outputRate;  // 0 = the source's
  // In bits per second for the channels together, not for each one.
  int bitRate;
  int level;
  // Compared as a vector, so the order of the keys matters as well as their values.
  Metadata metadata;
};
void PrintTo(const BuiltInCase& c, std::ostream* os) { *os << c.label; }
class BuiltInEncoderStartTest : public testing::TestWithParam<BuiltInCase> {};

TEST_P(BuiltInEncoderStartTest, CarriesTheSettingsAndTheTags) {
  const BuiltInCase& c = GetParam();
  EncoderCommandInput in = Input(QString(), "out", c.tags);
  in.Autonumerate = c.autonumerate;
  // Set for each row but visible only where autonumerate is true; the other rows show that it is
  // otherwise ignored.
  in.ListPosition = 3;
  const audio::FfmpegEncoderStart start = BuiltInEncoderStart(c.options, in, 44100, c.channels);
  EXPECT_EQ(start.Codec, c.codec);
  EXPECT_EQ(start.SampleRate, 44100);
  EXPECT_EQ(start.Channels, c.channels);
  EXPECT_EQ(start.OutputSampleRate, c.outputRate);
  EXPECT_EQ(start.BitRate, c.bitRate);
  EXPECT_EQ(start.CompressionLevel, c.level);
  EXPECT_EQ(start.Metadata, c.metadata);
}

// Starts from the defaults of Format and lets a table row change just the options it is about,
// inline.
core::ConversionOptions With(int format, const std::function<void(core::ConversionOptions&)>& change) {
  core::ConversionOptions o = Format(format);
  change(o);
  return o;
}

// Title, artist and album stay unset, so once the negative numbers are dropped the comment is the
// only entry left.
core::TTags Negative() {
  core::TTags t;
  t.TrackNo = -5;
  t.Year = -5;
  t.Comment = "say \"hi\"";
  return t;
}

const Metadata kFull{{"track", "5"}, {"title", "Hi"}, {"artist", "Björk"}, {"album", "A"}, {"date", "2001"},
                     {"comment", "c"}};

// AAC rates are worked out per channel, then multiplied: 150 % of 64 kbps is 96, giving 192000 in
// stereo, and the 160 limit gives 320000. Format 4 reads its own quality field; using the AAC one
// (18) would give 160000 in mono instead of 32000. Opus asks for 48000 although the source is at
// 44100, while the other codecs keep 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, BuiltInEncoderStartTest,
    testing::Values(
        // FAAC's quality 100 is 64 kbps a channel; 10 % is held at 16, 500 % at 160.
        BuiltInCase{"AacDefault", Format(2), FullTags(), false, 2, audio::BuiltInCodec::Aac, 0, 128000, -1, kFull},
        BuiltInCase{"AacLowestMono", With(2, [](auto& o) { o.AACQuantizationQuality = 0; }), {}, false, 1,
                    audio::BuiltInCodec::Aac, 0, 16000, -1, {}},
        BuiltInCase{"AacHighest", With(2, [](auto& o) { o.AACQuantizationQuality = 18; }), {}, false, 2,
                    audio::BuiltInCodec::Aac, 0, 320000, -1, {}},
        BuiltInCase{"AacQuality150", With(2, [](auto& o) { o.AACQuantizationQuality = 14; }), {}, false, 2,
                    audio::BuiltInCodec::Aac, 0, 192000, -1, {}},
        BuiltInCase{"M4bOwnQuality",
                    With(4, [](auto& o) { o.M4BQuantizationQuality = 4; o.AACQuantizationQuality = 18; }), {}, false,
                    1, audio::BuiltInCodec::Aac, 0, 32000, -1, {}},
        BuiltInCase{"FlacLevel", With(5, [](auto& o) { o.FLACCompressionLevel = 8; }), {}, false, 2,
                    audio::BuiltInCodec::Flac, 0, 0, 8, {}},
        BuiltInCase{"OpusAt48k", With(6, [](auto& o) { o.OpusBitrate = 0; }), {}, false, 2,
                    audio::BuiltInCodec::Opus, 48000, 16000, -1, {}},
        // Autonumerate gives the list position; a negative track or year is no number; the
        // comment keeps its quotes.
        BuiltInCase{"AutonumberedFlac", Format(5), FullTags(), true, 2, audio::BuiltInCodec::Flac, 0, 0, 5,
                    {{"track", "3"}, {"title", "Hi"}, {"artist", "Björk"}, {"album", "A"}, {"date", "2001"},
                     {"comment", "c"}}},
        BuiltInCase{"NegativeNumbersLeftOut", Format(6), Negative(), false, 2, audio::BuiltInCodec::Opus, 48000,
                    64000, -1, {{"comment", "say \"hi\""}}}),
    test::LabelOf());

}  // namespace
}  // namespace vt::conversion
