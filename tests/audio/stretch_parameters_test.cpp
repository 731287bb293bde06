/*
 * Checks the arithmetic that turns the user's speed changes and time-stretch settings into the
 * parameters of the stretcher. Speeds and settings go through StretchParametersFor, which rounds
 * the playback rate, limits values out of range and picks the windows for speech. ApplyTimeStretch
 * does the settings part alone on parameters already in use, and is compared with that full
 * mapping. The last tables cover which speed values are accepted and where a source time lands
 * once tempo and rate are combined.
 */
#include "audio/stretch_parameters.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/test_label.h"

namespace vt::audio {
namespace {

// The change is rounded to whole hertz before it is added, and a half goes to the even neighbour.
// So 0.5 % of 44100, which is 220.5, adds 220 and not 221.
TEST(PlaybackFrequency, AddsTheRoundedChange) {
  EXPECT_EQ(PlaybackFrequency(44100, 10), 48510);
  EXPECT_EQ(PlaybackFrequency(44100, -25), 33075);
  EXPECT_EQ(PlaybackFrequency(44100, 0.5), 44320);
  EXPECT_EQ(PlaybackFrequency(44100, 0), 44100);
  EXPECT_EQ(PlaybackFrequency(22050, -21), 17420);  // -4630.5 goes to the even -4630
}

// The expected value lists tempo, pitch, rate in Hz, sequence, seek window, overlap and click
// guard in that order; engine and speech keep their defaults. Empty braces for speeds or settings
// mean the defaults too, which is where the overlap of 8 comes from.
struct ParameterCase {
  const char* label;
  core::SpeedValues speeds;
  core::TimeStretchSettings settings;
  std::uint32_t sampleRate;
  StretchParameters expected;
};

class StretchParametersForTest : public ::testing::TestWithParam<ParameterCase> {};

// Compares the parameters as a whole, so a row also shows a change in a field it was not written
// for.
TEST_P(StretchParametersForTest, MapsTheValues) {
  const ParameterCase& c = GetParam();
  EXPECT_EQ(StretchParametersFor(c.speeds, c.settings, c.sampleRate), c.expected);
}

// An unchanged rate comes out as the sample rate itself, not as 0. Limits apply to each value: the
// rate stays between a twentieth and twenty times the sample rate (2205 and 882000 for 44100), and
// the window lengths between 0 and 10000. For rate_slider_49, -1.4 % of 44100 is -617.4, rounded
// to -617, which leaves 43483.
INSTANTIATE_TEST_SUITE_P(
    Cases, StretchParametersForTest,
    ::testing::Values(
        ParameterCase{"unchanged", {}, {}, 44100, {0, 0, 44100, 0, 0, 8, false}},
        ParameterCase{"rate_plus_10", {0, 0, 10}, {}, 44100, {0, 0, 48510, 0, 0, 8, false}},
        ParameterCase{"rate_minus_25", {0, 0, -25}, {}, 44100, {0, 0, 33075, 0, 0, 8, false}},
        ParameterCase{"rate_slider_49", {0, 0, -1.4}, {}, 44100, {0, 0, 43483, 0, 0, 8, false}},
        ParameterCase{"all_three_and_settings", {12.5, -2.5, 4}, {82, 28, 12}, 48000,
                      {12.5, -2.5, 49920, 82, 28, 12, false}},
        // The attributes have always been 32-bit floats: both roads round the same way.
        ParameterCase{"float_precision", {0.1, 1.0 / 3, 0}, {}, 44100,
                      {double(0.1f), double(float(1.0 / 3)), 44100, 0, 0, 8, false}},
        // Beyond what the stretcher takes: limited, never an undefined conversion.
        ParameterCase{"rate_1e300", {0, 0, 1e300}, {}, 44100, {0, 0, 882000, 0, 0, 8, false}},
        ParameterCase{"rate_minus_1e300", {0, 0, -1e300}, {}, 44100, {0, 0, 2205, 0, 0, 8, false}},
        ParameterCase{"tempo_and_pitch_beyond", {1e9, -1e9, 0}, {}, 44100, {5000, -60, 44100, 0, 0, 8, false}},
        ParameterCase{"long_settings_handed_over", {}, {500, 500, 100}, 44100, {0, 0, 44100, 500, 500, 100, false}},
        ParameterCase{"longer_than_before", {}, {2000, 700, 250}, 44100, {0, 0, 44100, 2000, 700, 250, false}},
        ParameterCase{"settings_limited", {}, {20000, -5, 99999}, 44100, {0, 0, 44100, 10000, 0, 10000, false}}),
    vt::test::LabelOf());

// One settings object is changed step by step, so each part differs from the one before only in
// the fields assigned in between.
TEST(StretchParametersFor, SpeechTakesItsOwnWindowsOnTheStandardEngineOnly) {
  core::TimeStretchSettings settings{30, 20, 12, core::TimeStretchEngine::Standard, core::StretchContent::Speech};
  const StretchParameters standard = StretchParametersFor({}, settings, 44100);
  EXPECT_TRUE(standard.Speech);
  // The lengths 30, 20 and 12 from the settings are set aside for the fixed speech windows.
  EXPECT_EQ(standard.SequenceMs, kSpeechSequenceMs);
  EXPECT_EQ(standard.SeekWindowMs, kSpeechSeekWindowMs);
  EXPECT_EQ(standard.OverlapMs, kSpeechOverlapMs);
  // With the high-quality engine the speech flag is still passed on, but the sequence length is
  // again the one from the settings.
  settings.Engine = core::TimeStretchEngine::HighQuality;
  const StretchParameters hq = StretchParametersFor({}, settings, 44100);
  EXPECT_TRUE(hq.Speech);
  EXPECT_EQ(hq.SequenceMs, 30);
  settings.Content = core::StretchContent::Music;
  settings.Engine = core::TimeStretchEngine::Standard;
  const StretchParameters music = StretchParametersFor({}, settings, 44100);
  EXPECT_FALSE(music.Speech);
  EXPECT_EQ(music.SequenceMs, 30);
  EXPECT_EQ(music.OverlapMs, 12);
}

// The default is written down in two types. If they drifted apart, parameters made without
// settings would differ from those mapped from default settings.
TEST(StretchParametersFor, TheOverlapDefaultIsTheOneOfThePreferences) {
  EXPECT_EQ(StretchParameters{}.OverlapMs, core::TimeStretchSettings{}.OverlapLength);
  EXPECT_EQ(core::TimeStretchSettings{}.OverlapLength, 8);
}

// A running preview's parameters given new settings: the time part as the conversion's mapping
// makes it, the speeds and the click guard as they were.
struct TimeStretchCase {
  const char* label;
  core::TimeStretchSettings settings;
};

class ApplyTimeStretchTest : public ::testing::TestWithParam<TimeStretchCase> {};

// Three checks in turn: the time part equals that of the full mapping, everything else keeps its
// value, and the result also agrees with the limits and speech windows looked up directly.
TEST_P(ApplyTimeStretchTest, SetsTheTimePartAsTheMappingAndKeepsTheRest) {
  const core::TimeStretchSettings& settings = GetParam().settings;
  // The lengths 1, 2 and 3 appear in no row of the table, so a field that is not overwritten
  // stands out. Engine and speech start at the values that the music_standard row has to turn
  // back.
  const StretchParameters playing{.TempoPercent = 25,
                                  .PitchSemitones = -3,
                                  .RateHz = 46305,
                                  .SequenceMs = 1,
                                  .SeekWindowMs = 2,
                                  .OverlapMs = 3,
                                  .PreventClick = true,
                                  .Engine = core::TimeStretchEngine::HighQuality,
                                  .Speech = true};
  StretchParameters changed = playing;
  ApplyTimeStretch(changed, settings);
  // The speeds match the playing parameters: 5 % on 44100 is the 46305 Hz above.
  const StretchParameters mapped = StretchParametersFor({25, -3, 5}, settings, 44100);
  EXPECT_EQ(changed.SequenceMs, mapped.SequenceMs);
  EXPECT_EQ(changed.SeekWindowMs, mapped.SeekWindowMs);
  EXPECT_EQ(changed.OverlapMs, mapped.OverlapMs);
  EXPECT_EQ(changed.Engine, mapped.Engine);
  EXPECT_EQ(changed.Speech, mapped.Speech);
  EXPECT_EQ(changed.TempoPercent, playing.TempoPercent);
  EXPECT_EQ(changed.PitchSemitones, playing.PitchSemitones);
  EXPECT_EQ(changed.RateHz, playing.RateHz);
  // The mapping yields false for the click guard, so a version that replaced the whole struct
  // would fail here.
  EXPECT_TRUE(changed.PreventClick);
  // The mapping itself, so that both cannot go wrong alike.
  StretchParameters fromDefaults;
  // Starts from default parameters this time, so the result rests on the settings alone.
  ApplyTimeStretch(fromDefaults, settings);
  const core::TimeStretchSettings limited = LimitedTimeStretch(settings);
  // Speech windows need both conditions: speech content on the high-quality engine keeps the
  // lengths from the settings.
  const bool speechWindows =
      settings.Content == core::StretchContent::Speech && settings.Engine == core::TimeStretchEngine::Standard;
  EXPECT_EQ(fromDefaults.SequenceMs, speechWindows ? kSpeechSequenceMs : limited.SequenceLength);
  EXPECT_EQ(fromDefaults.OverlapMs, speechWindows ? kSpeechOverlapMs : limited.OverlapLength);
}

// The two speech rows have the same lengths and differ only in the engine, which decides whether
// those lengths are used. In the last row 20000, -5 and 99999 must come out as 10000, 0 and 10000.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyTimeStretchTest,
    ::testing::Values(
        TimeStretchCase{"music_standard", {82, 28, 12, core::TimeStretchEngine::Standard, core::StretchContent::Music}},
        TimeStretchCase{"speech_standard", {82, 28, 12, core::TimeStretchEngine::Standard, core::StretchContent::Speech}},
        TimeStretchCase{"speech_high_quality",
                        {82, 28, 12, core::TimeStretchEngine::HighQuality, core::StretchContent::Speech}},
        TimeStretchCase{"music_high_quality",
                        {0, 0, 8, core::TimeStretchEngine::HighQuality, core::StretchContent::Music}},
        TimeStretchCase{"limited", {20000, -5, 99999, core::TimeStretchEngine::Standard, core::StretchContent::Music}}),
    vt::test::LabelOf());

struct AcceptCase {
  const char* label;
  // A plain function pointer, so that one table serves the checks for tempo, pitch and rate.
  bool (*accepted)(double);
  double value;
  bool expected;
};

class AcceptedSpeedTest : public ::testing::TestWithParam<AcceptCase> {};

TEST_P(AcceptedSpeedTest, TellsWhatTheStretcherTakes) {
  EXPECT_EQ(GetParam().accepted(GetParam().value), GetParam().expected);
}

// The rows sit on or near the limits: a pitch of 60 is still taken and 61 is not, and a rate of
// 1900 % is twenty times the original. A tempo of -100 would mean a speed of zero, which the time
// map could not divide by. NaN is refused as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedSpeedTest,
    ::testing::Values(AcceptCase{"tempo_150", IsAcceptedTempoScaling, 150, true},
                      AcceptCase{"tempo_minus_95", IsAcceptedTempoScaling, -95, true},
                      AcceptCase{"tempo_minus_100", IsAcceptedTempoScaling, -100, false},
                      AcceptCase{"tempo_nan", IsAcceptedTempoScaling, std::nan(""), false},
                      AcceptCase{"pitch_60", IsAcceptedPitchShifting, 60, true},
                      AcceptCase{"pitch_61", IsAcceptedPitchShifting, 61, false},
                      AcceptCase{"rate_1900", IsAcceptedPlaybackRate, 1900, true},
                      AcceptCase{"rate_1e300", IsAcceptedPlaybackRate, 1e300, false},
                      AcceptCase{"rate_minus_96", IsAcceptedPlaybackRate, -96, false}),
    vt::test::LabelOf());

// The time map of the stretch: a source moment at sourceMs lands at sourceMs / factor, the
// factor being that of the tempo and the rate together, as the stretcher gets them.
struct TimeMapCase {
  const char* label;
  core::SpeedValues speeds;
  std::uint32_t sampleRate;
  std::int64_t sourceMs;
  std::int64_t outputMs;
};
class StretchTimeMapTest : public testing::TestWithParam<TimeMapCase> {};

// With tempo 25 and rate -10 the factor is 1.25 * 0.9 = 1.125, so 2300 ms land at 2044.4, rounded
// to 2044. Pitch does not enter into it.
TEST_P(StretchTimeMapTest, MovesSourceTimesByTheCombinedFactor) {
  const TimeMapCase& c = GetParam();
  // The mapping turns the rate into hertz, and SpeedFactor needs the same sample rate to make a
  // ratio of it again. The factor therefore contains the rounded rate: 0.5 % gives 44320 / 44100,
  // not exactly 1.005.
  const StretchParameters p = StretchParametersFor(c.speeds, core::TimeStretchSettings{}, c.sampleRate);
  EXPECT_EQ(StretchedMs(c.sourceMs, SpeedFactor(p, c.sampleRate)), c.outputMs);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StretchTimeMapTest,
    testing::Values(TimeMapCase{"unchanged", {0, 0, 0}, 44100, 600000, 600000},
                    TimeMapCase{"tempo_plus_25", {25, 0, 0}, 44100, 600000, 480000},
                    TimeMapCase{"pitch_keeps_time", {0, 7, 0}, 44100, 600000, 600000},
                    TimeMapCase{"rate_minus_10", {0, 0, -10}, 44100, 9000, 10000},
                    TimeMapCase{"tempo_and_rate", {25, 0, -10}, 44100, 2300, 2044},
                    TimeMapCase{"rounds_to_the_ms", {25, 0, -10}, 44100, 500, 444},
                    TimeMapCase{"tempo_minus_50", {-50, 0, 0}, 48000, 1234, 2468},
                    TimeMapCase{"rate_rounded_like_the_stretch", {0, 0, 0.5}, 44100, 44320, 44100},
                    TimeMapCase{"zero_stays", {300, 0, 100}, 22050, 0, 0}),
    vt::test::LabelOf());

}  // namespace
}  // namespace vt::audio
