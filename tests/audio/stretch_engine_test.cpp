// Both time-stretch engines against one table: what the standard engine has always passed, the
// high-quality engine must pass too, down to where outputs start and how long they are.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "audio/preview_controller.h"
#include "audio/stretch_engine.h"
#include "audio/tempo_stream.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/audio/preview_fixtures.h"

namespace vt::audio {
namespace {

using namespace vt::audio::testing;
using namespace std::chrono_literals;
using core::TimeStretchEngine;

// Both parameterized suites and the seam test loop over this array, so an engine listed here must
// pass all of them. The halfway switch test spells out its own pairs.
constexpr TimeStretchEngine kEngines[] = {TimeStretchEngine::Standard, TimeStretchEngine::HighQuality};

// The label goes into generated test names, which GoogleTest wants unique and made of letters,
// digits and underscores. Any value but Standard gives "hq", so a third engine needs a label of
// its own here.
std::string EngineLabel(TimeStretchEngine e) { return e == TimeStretchEngine::Standard ? "standard" : "hq"; }

// Holds the WAV files for the derived suites and for its own TEST_F. GoogleTest sets up and tears
// down each of these suites separately, so the files are written anew for each one, while the
// tests within a suite share them and only read them.
class EngineFixtures : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    EnsureCoreApplication();
    s_dir = new QTemporaryDir();
    ASSERT_TRUE(WriteTestWav(Path(u"mono10.wav"), 44100, 1, Sine(440, 10.0, 44100, 1)));
    ASSERT_TRUE(WriteTestWav(Path(u"stereo4.wav"), 44100, 2, Sine(440, 4.0, 44100, 2)));
    ASSERT_TRUE(WriteTestWav(Path(u"mono48k.wav"), 48000, 1, Sine(440, 4.0, 48000, 1)));
    ASSERT_TRUE(WriteTestWav(Path(u"six3.wav"), 44100, 6, Sine(440, 3.0, 44100, 6)));
    // Half a second of silence, then the tone: where it begins shows the start delay.
    std::vector<std::int16_t> late(44100 / 2 * 2, 0);
    const auto tone = Sine(440, 1.5, 44100, 2);
    // The silence is 44100 / 2 * 2 = 44100 interleaved samples, that is 22050 stereo frames or 0.5
    // s. With the tone appended the file lasts 2 s.
    late.insert(late.end(), tone.begin(), tone.end());
    ASSERT_TRUE(WriteTestWav(Path(u"late_tone.wav"), 44100, 2, late));
  }
  // Deleting the QTemporaryDir removes the directory and its files. The pointer is cleared because
  // the next suite built on this fixture assigns it again.
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  static QString Path(QStringView name) { return s_dir->filePath(name.toString()); }
  // Gives null when the file does not open or no tempo stream can be made, so callers assert on
  // the result before using it. The engine is chosen before anything has been read.
  static std::unique_ptr<TempoStream> Open(QStringView name, TimeStretchEngine engine) {
    auto opened = DecodingStream::Open(Path(name));
    if (!opened.Ok()) return nullptr;
    auto stream = TempoStream::Create(std::move(opened).Value());
    if (stream) Adjust(*stream, [&](StretchParameters& p) { p.Engine = engine; });
    return stream;
  }

 protected:
  static QTemporaryDir* s_dir;
};
QTemporaryDir* EngineFixtures::s_dir = nullptr;

// One file with the changes asked of it and the result they must give. fileRate and inputSeconds
// have to agree with what SetUpTestSuite wrote for that file, since the expected length is
// computed from them.
struct AccuracyCase {
  const char* label;
  const char* file;
  double tempoPercent;
  double pitchSemitones;
  double rateHz;  // 0 = untouched
  int fileRate;
  double inputSeconds;
  // Tempo leaves the frequency alone, the rate scales it and the pitch multiplies it by
  // 2^(semitones / 12). In all_three_48k the rate part is 52800 / 48000 = 1.1.
  double expectHz;
};

class EngineAccuracyTest : public EngineFixtures,
                           public ::testing::WithParamInterface<std::tuple<TimeStretchEngine, AccuracyCase>> {};

// Reads a whole file through one engine and compares length and pitch with values worked out
// independently of the stretcher. The table is crossed with both engines, so neither has a looser
// limit than the other.
TEST_P(EngineAccuracyTest, DurationFrequencyAndLengthComeOutAsAsked) {
  const auto& [engine, c] = GetParam();
  auto stream = Open(QString::fromLatin1(c.file), engine);
  ASSERT_TRUE(stream);
  Adjust(*stream, [&](StretchParameters& p) {
    p.TempoPercent = c.tempoPercent;
    p.PitchSemitones = c.pitchSemitones;
    p.RateHz = c.rateHz;
  });
  const int channels = stream->Channels();
  const std::vector<std::int16_t> out = PullAll(*stream, 4096 * std::size_t(channels));
  // Tempo and rate both shorten the output, so their factors multiply; pitch has no part in it.
  // For all_three_48k that is 0.8 * 1.1 = 0.88, and 4 s * 48000 / 0.88 gives about 218182 frames.
  const double speed = (1.0 + c.tempoPercent / 100.0) * (c.rateHz > 0 ? c.rateHz / c.fileRate : 1.0);
  const double expectFrames = c.inputSeconds * c.fileRate / speed;
  // The output is interleaved, so the sample count is divided by the channels to get frames.
  const double frames = double(out.size()) / channels;
  EXPECT_NEAR(frames / expectFrames, 1.0, 0.005);
  // Both engines owe the input length over the speed, to the frame.
  EXPECT_NEAR(frames, expectFrames, 1.0);
  // The first and the last channel stand for the rest, which catches channels that are swapped out
  // or dropped at the edges. For mono both are channel 0.
  for (int ch : {0, channels - 1}) {
    // Measured at the rate of the file, not at RateHz: a rate change is heard as a shifted tone at
    // the unchanged output rate, such as 440 Hz becoming 484 Hz at 48510.
    EXPECT_NEAR(DominantFrequency(Channel(out, channels, ch), c.fileRate), c.expectHz, c.expectHz * 0.01)
        << "channel " << ch;
  }
  // Once everything has been pulled the stream must report its end.
  EXPECT_FALSE(stream->Active());
}

INSTANTIATE_TEST_SUITE_P(
    Engines, EngineAccuracyTest,
    ::testing::Combine(
        ::testing::ValuesIn(kEngines),
        ::testing::Values(AccuracyCase{"tempo_plus20_mono", "mono10.wav", 20, 0, 0, 44100, 10.0, 440.0},
                          AccuracyCase{"tempo_minus50_stereo", "stereo4.wav", -50, 0, 0, 44100, 4.0, 440.0},
                          AccuracyCase{"pitch_plus7_stereo", "stereo4.wav", 0, 7, 0, 44100, 4.0,
                                       440.0 * std::pow(2.0, 7.0 / 12)},
                          AccuracyCase{"rate_plus10_mono", "mono10.wav", 0, 0, 48510, 44100, 10.0, 484.0},
                          AccuracyCase{"all_three_48k", "mono48k.wav", -20, -3, 52800, 48000, 4.0,
                                       440.0 * 1.1 * std::pow(2.0, -3.0 / 12)},
                          AccuracyCase{"six_channels", "six3.wav", 20, 2, 0, 44100, 3.0,
                                       440.0 * std::pow(2.0, 2.0 / 12)})),
    [](const auto& param) { return EngineLabel(std::get<0>(param.param)) + "_" + std::get<1>(param.param).label; });

class EngineTest : public EngineFixtures, public ::testing::WithParamInterface<TimeStretchEngine> {};

// Frame of the first sample at a tenth of the tone's level.
std::size_t Onset(const std::vector<std::int16_t>& out, int channels) {
  // The index runs over interleaved samples of all channels, hence the division to get a frame. If
  // nothing is loud enough the undivided sample count comes back, which lies far from any onset
  // expected here.
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (std::abs(int(out[i])) > 1638) return i / std::size_t(channels);
  }
  return out.size();
}

// The tone starts after 0.5 s of silence, so an engine that leaves its own start delay in the
// output, or cuts too much off, moves the onset. Each tempo gets a fresh stream.
TEST_P(EngineTest, OutputStartsWithTheFirstSampleOfTheSource) {
  for (const double tempo : {0.0, 20.0, -50.0}) {
    auto stream = Open(u"late_tone.wav", GetParam());
    ASSERT_TRUE(stream);
    Adjust(*stream, [&](StretchParameters& p) {
      p.TempoPercent = tempo;
      p.PitchSemitones = 3;
    });
    const auto out = PullAll(*stream);
    // The silence is stretched like everything else: it ends at 0.5 s for tempo 0, at about 0.417
    // s for 20 and at 1.0 s for -50.
    const double expected = 0.5 / (1.0 + tempo / 100.0);
    // The standard engine may begin up to one of its sequences early when slowing down.
    const double tolerance = GetParam() == TimeStretchEngine::Standard ? 0.1 : 0.012;
    EXPECT_NEAR(double(Onset(out, 2)) / 44100, expected, tolerance) << "tempo " << tempo;
  }
}

// The comparison is sample for sample, so Seek(0) must clear whatever the engine still held from
// the first pass.
TEST_P(EngineTest, SecondPassFromZeroRepeatsTheFirst) {
  auto stream = Open(u"stereo4.wav", GetParam());
  ASSERT_TRUE(stream);
  Adjust(*stream, [&](StretchParameters& p) {
    p.TempoPercent = 30;
    p.PitchSemitones = -3;
  });
  const auto first = PullAll(*stream, 10000);
  ASSERT_TRUE(stream->Seek(0));
  EXPECT_TRUE(stream->Active());
  EXPECT_DOUBLE_EQ(stream->PositionSeconds(), 0.0);
  // The block size differs from the first pass on purpose of the check: the output may not depend
  // on how it is cut into reads.
  EXPECT_EQ(PullAll(*stream, 7777), first);
}

// The position is counted in seconds of the source, not of the output already read.
TEST_P(EngineTest, PositionFollowsTheFileWhileStretching) {
  auto stream = Open(u"mono10.wav", GetParam());
  ASSERT_TRUE(stream);
  Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = -50; });
  std::vector<std::int16_t> block(44100);
  // The file is mono, so samples and frames are the same number here. The loop ends only on the
  // count, which is within reach: 10 s at half tempo give 20 s of output.
  std::size_t frames = 0;
  while (frames < 44100 * 4) frames += stream->Read(block.data(), block.size());
  // Four seconds heard at half tempo are two seconds of the file.
  EXPECT_NEAR(stream->PositionSeconds(), 2.0, 0.05);
}

// The preview with either engine, recorded at real-time pace: a pitch change made while it
// plays is heard within 150 ms of the moment it was made.
TEST_P(EngineTest, ALivePitchChangeInThePreviewIsHeardWithin150Ms) {
  RecordingFactory factory({.PeriodFrames = 512, .Pace = 1.0, .SkipSilence = true});
  PreviewController preview(factory.Factory());
  bool ended = false;
  QObject::connect(&preview, &PreviewController::Ended, [&] { ended = true; });
  preview.Load(Path(u"stereo4.wav"), 44100, 4);
  core::TimeStretchSettings settings;
  settings.Engine = GetParam();
  ASSERT_EQ(preview.Start({}, settings).Reason(), QString());
  // 44100 * 2 interleaved samples are one second of stereo, so the change comes in the middle of
  // playing and not at the start.
  ASSERT_TRUE(WaitWithEvents([&] { return factory.Recorded().size() >= 44100 * 2; }, 30s));
  // Twelve semitones are one octave, which takes the 440 Hz tone to the 880 Hz searched for below.
  preview.SetSpeeds({0, 12, 0});
  // The frame count recorded by the time the call has returned; the latency is measured from here.
  const std::size_t changedAt = factory.Recorded().size() / 2;
  ASSERT_TRUE(WaitWithEvents([&] { return ended; }, 30s));
  const std::vector<float> left = Channel(factory.Recorded(), 2, 0);
  // The first 10 ms window at the new pitch, after the change was made.
  constexpr std::size_t kWindow = 441;
  // The size serves as "not found", which the assertion after the loop checks.
  std::size_t heardAt = left.size();
  // Windows of 441 frames start every 441 / 4 = 110 frames, so the moment found is accurate to
  // about 2.5 ms. The first one within 2 % of 880 Hz, between 862.4 and 897.6, counts.
  for (std::size_t at = changedAt; at + kWindow <= left.size(); at += kWindow / 4) {
    const std::vector<float> window(left.begin() + std::ptrdiff_t(at), left.begin() + std::ptrdiff_t(at + kWindow));
    if (std::abs(DominantFrequencyOfWindow(window, 44100) - 880.0) < 880.0 * 0.02) {
      heardAt = at;
      break;
    }
  }
  ASSERT_LT(heardAt, left.size()) << "the new pitch was never heard";
  const double latency = double(heardAt - changedAt) / 44100;
  std::printf("pitch change heard after %.1f ms\n", latency * 1000);
  EXPECT_LT(latency, 0.150);
}

// Confirming another engine in the Settings dialog reaches a playing preview: it goes on with
// the new engine where it was, nothing lost or repeated, without a new start.
TEST_P(EngineTest, APlayingPreviewSwitchesToTheOtherEngine) {
  RecordingFactory factory({.PeriodFrames = 1024, .Pace = 4.0, .SkipSilence = true});
  PreviewController preview(factory.Factory());
  bool ended = false;
  QObject::connect(&preview, &PreviewController::Ended, [&] { ended = true; });
  preview.Load(Path(u"mono10.wav"), 44100, 10);
  core::TimeStretchSettings settings;
  settings.Engine = GetParam();
  ASSERT_EQ(preview.Start({25, 0, 0}, settings).Reason(), QString());
  // The recording is mono here, so this is two seconds heard, or 2.5 s of the file at tempo 25.
  ASSERT_TRUE(WaitWithEvents([&] { return factory.Recorded().size() >= 44100 * 2; }, 30s));
  settings.Engine = GetParam() == TimeStretchEngine::Standard ? TimeStretchEngine::HighQuality : TimeStretchEngine::Standard;
  preview.SetTimeStretch(settings);
  // The controller must report the new engine straight after the call, while the preview is still
  // playing.
  EXPECT_EQ(preview.Parameters().Engine, settings.Engine);
  ASSERT_TRUE(WaitWithEvents([&] { return ended; }, 30s));
  // 10 s at 1.25 times the speed are 8 s. Audio lost or repeated at the switch would change that
  // length; 0.02 s allows 882 frames.
  EXPECT_NEAR(double(factory.Recorded().size()) / 44100, 8.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineTest, ::testing::ValuesIn(kEngines),
                         [](const auto& param) { return EngineLabel(param.param); });

// A stream switched from one engine to the other on the way goes on where it was: nothing
// lost, nothing repeated.
TEST_F(EngineFixtures, SwitchingEnginesHalfwayKeepsTheLength) {
  // Both directions are tried, since each engine has to hand over and to take over.
  for (const auto& [from, to] : {std::pair{TimeStretchEngine::Standard, TimeStretchEngine::HighQuality},
                                std::pair{TimeStretchEngine::HighQuality, TimeStretchEngine::Standard}}) {
    auto stream = Open(u"mono10.wav", from);
    ASSERT_TRUE(stream);
    Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = 25; });
    std::vector<std::int16_t> block(4096);
    std::size_t frames = 0;
    while (frames < 44100 * 4) frames += stream->Read(block.data(), block.size());
    // Four of the eight output seconds have been read, which is about half the file. Only the
    // engine changes, the tempo stays at 25.
    Adjust(*stream, [&](StretchParameters& p) { p.Engine = to; });
    frames += PullAll(*stream).size();
    EXPECT_NEAR(double(frames) / 44100, 8.0, 0.02) << EngineLabel(from) << " to " << EngineLabel(to);
  }
}

// Checks the factory without any stream: the engine made reports the kind asked for, and a tempo
// of 25 % with pitch and rate unchanged is a speed of 1.25.
TEST(StretchEngineSeam, EachKindMakesItsOwnEngine) {
  for (const TimeStretchEngine kind : kEngines) {
    auto engine = CreateStretchEngine(kind, 44100, 2);
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->Kind(), kind);
    engine->SetSpeed(25, 0, 1.0);
    EXPECT_DOUBLE_EQ(engine->Speed(), 1.25);
  }
}

}  // namespace
}  // namespace vt::audio
