// What an output's tags are and when they are written after its encoder: only when the encoder
// could not carry them all, so that an output of a source without further tags stays exactly
// the encoder's; the editor's five fields (and Autonumerate) as the command lines give them;
// the chapters moved by the speed.
#include "conversion/output_tags.h"

#include <gtest/gtest.h>

#include "support/test_label.h"

namespace vt::conversion {
namespace {

using core::OutputFormatKind;
using audio::TagContainer;

core::TagExtras WithCover() {
  core::TagExtras e;
  e.Pictures = {{QByteArray("png"), QStringLiteral("image/png"), 3, {}}};
  return e;
}
// Two adjoining chapters, in milliseconds. The second one's bounds, 900 and 1800, are what the
// speed and pause tests below calculate with.
core::TagExtras WithChapters() {
  core::TagExtras e;
  e.Chapters = {{QStringLiteral("One"), 0, 900}, {QStringLiteral("Two"), 900, 1800}};
  return e;
}

// One output to plan: the format and whether the built-in encoder writes it, the editor's fields,
// and what the source carries beyond them. The last two members are the expected container and
// whether tags are written once the encoder has finished.
struct PlanCase {
  const char* label;
  OutputFormatKind format;
  bool builtIn;
  core::TTags tags;
  core::TagExtras source;
  TagContainer container;
  bool written;
};
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.label; }
class OutputTagPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(OutputTagPlanTest, WritesOnlyWhatTheEncoderCouldNotCarry) {
  const PlanCase& c = GetParam();
  core::ConversionOptions options;
  options.OutputFormat = c.format;
  EncoderCommandInput input;
  input.Tags = c.tags;
  // A speed of 1.0 and no pause map leave the chapters where they are, so only the choice of
  // container and of writing is tested.
  const OutputTagPlan plan = PlanOutputTags(options, c.builtIn, input, c.source, 1.0);
  EXPECT_EQ(plan.Container, c.container);
  EXPECT_EQ(plan.WriteAfterEncoder, c.written);
}

// All fields are filled, so an encoder that takes them on its command line has nothing left over.
const core::TTags kFive{3, QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("L"), 2004, QStringLiteral("C")};
// Only the comment is set, with -1 for the track and year that are not given, so the quotes alone
// decide the result.
const core::TTags kQuoted{-1, {}, {}, {}, -1, QStringLiteral("say \"hi\"")};

// Pairs of rows differ in one thing. The quoted comment needs a second pass for Ogg but not for
// MP3, because lame passes quotes on. Chapters need none with the built-in M4A writer, which
// stores them itself, but do with faac. For WAV the five fields are enough to require writing,
// while an untagged file is left alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputTagPlanTest,
    ::testing::Values(
        PlanCase{"mp3_five_fields_are_lames", OutputFormatKind::MP3, false, kFive, {}, TagContainer::Mp3, false},
        PlanCase{"mp3_cover", OutputFormatKind::MP3, false, kFive, WithCover(), TagContainer::Mp3, true},
        PlanCase{"mp3_chapters", OutputFormatKind::MP3, false, {}, WithChapters(), TagContainer::Mp3, true},
        PlanCase{"ogg_plain_comment", OutputFormatKind::OGG, false, kFive, {}, TagContainer::OggVorbis, false},
        PlanCase{"ogg_quotes_oggenc_drops", OutputFormatKind::OGG, false, kQuoted, {}, TagContainer::OggVorbis, true},
        PlanCase{"mp3_quotes_lame_keeps", OutputFormatKind::MP3, false, kQuoted, {}, TagContainer::Mp3, false},
        PlanCase{"faac_cover", OutputFormatKind::AAC, false, {}, WithCover(), TagContainer::Mp4, true},
        PlanCase{"builtin_m4a_chapters_are_the_muxers", OutputFormatKind::AAC, true, kFive, WithChapters(),
                 TagContainer::Mp4, false},
        PlanCase{"faac_chapters_cannot_be_written_but_try", OutputFormatKind::AAC, false, {}, WithChapters(),
                 TagContainer::Mp4, true},
        PlanCase{"m4b_cover", OutputFormatKind::M4B, true, {}, WithCover(), TagContainer::Mp4, true},
        PlanCase{"flac_chapters", OutputFormatKind::FLAC, true, {}, WithChapters(), TagContainer::Flac, true},
        PlanCase{"opus_nothing_more", OutputFormatKind::OPUS, true, kFive, {}, TagContainer::OggOpus, false},
        PlanCase{"wav_untagged_stays_the_writers", OutputFormatKind::WAV, false, {}, {}, TagContainer::Wav, false},
        PlanCase{"wav_title", OutputFormatKind::WAV, false, kFive, {}, TagContainer::Wav, true}),
    test::LabelOf());

// Autonumerate replaces track 3 of kFive with the list position 4, and the negative year -5
// becomes -1, the value for no year. Times are divided by the speed: 900 / 1.125 = 800 and 1800 /
// 1.125 = 1600.
TEST(OutputTagPlan, TheFiveFieldsAreTheCommandLinesAndTheChaptersFollowTheSpeed) {
  core::ConversionOptions options;
  options.OutputFormat = OutputFormatKind::FLAC;
  EncoderCommandInput input;
  input.Tags = kFive;
  input.Tags.Year = -5;
  input.Autonumerate = true;
  input.ListPosition = 4;
  const OutputTagPlan plan = PlanOutputTags(options, true, input, WithChapters(), 1.125);
  EXPECT_EQ(plan.Tags.TrackNo, 4);
  EXPECT_EQ(plan.Tags.Year, -1);
  EXPECT_EQ(plan.Tags.Title, kFive.Title);
  ASSERT_EQ(plan.Extras.Chapters.size(), 2u);
  EXPECT_EQ(plan.Extras.Chapters[1].StartMs, 800);
  EXPECT_EQ(plan.Extras.Chapters[1].EndMs, 1600);
  EXPECT_EQ(plan.Extras.Chapters[0].Title, QStringLiteral("One"));
}

// A cut of 0.3 s at 1000 Hz before the second chapter moves it first; the speed then divides.
TEST(OutputTagPlan, ChaptersFollowTheShortenedPausesAndThenTheSpeed) {
  core::ConversionOptions options;
  options.OutputFormat = OutputFormatKind::FLAC;
  // At 1000 Hz one frame is one millisecond, so the cut from 400 to 700 can be subtracted from
  // chapter times directly.
  const audio::PauseMap pauses({{400, 700}}, 1000);
  // The order matters, as the pauses are measured in the source's time. Dividing first would put
  // the second chapter at 900 / 1.2 - 300 = 450 instead of 500.
  const OutputTagPlan plan = PlanOutputTags(options, true, EncoderCommandInput{}, WithChapters(), 1.2, &pauses);
  ASSERT_EQ(plan.Extras.Chapters.size(), 2u);
  // The first chapter starts ahead of the cut, so nothing is taken off its start.
  EXPECT_EQ(plan.Extras.Chapters[0].StartMs, 0);
  EXPECT_EQ(plan.Extras.Chapters[1].StartMs, 500);   // (900 - 300) / 1.2
  EXPECT_EQ(plan.Extras.Chapters[1].EndMs, 1250);    // (1800 - 300) / 1.2
}

}  // namespace
}  // namespace vt::conversion
