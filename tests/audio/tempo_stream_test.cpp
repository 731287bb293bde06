/*
 * Checks the tempo stream and the mono mixer by the sound they deliver: how long it lasts, at what
 * frequency, and whether seeks, live changes and the end of the file lose samples. A fixture
 * writes shared WAV tones once per suite; the tests open streams on them or on files of their own,
 * set values and pull 16-bit samples until none are left. Expected lengths are the file's duration
 * divided by the tempo and rate factors. Replaced allocation functions count one thread's
 * allocations while its flag is set, for the test of steady reading at the end.
 */
#include "audio/tempo_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <ostream>

#include "audio/mono_mixer.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/test_label.h"

// Counts the C++ allocations of the thread that asks for counting; the rest of the binary
// allocates as ever.
namespace {
// Per thread, so allocations made by other threads during a measurement are not counted. Set just
// around the measured loop.
thread_local bool t_counting = false;
thread_local long t_allocations = 0;
}  // namespace

// Replaces the allocation function of the whole test program. malloc may return null for size 0,
// which would look like a failure, so one byte is asked for instead; a real failure has to throw,
// since callers do not expect null. Direct calls of malloc and allocations with extended alignment
// do not come through here and are not counted.
void* operator new(std::size_t size) {
  if (t_counting) ++t_allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array counts as one allocation.
void* operator new[](std::size_t size) { return ::operator new(size); }
// The memory came from malloc, so all four forms of delete have to end in free. The sized ones are
// needed too, since the compiler may call them in place of the plain ones.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace vt::audio {
namespace {

using namespace vt::audio::testing;

class TempoFixtures : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    // Must come first, because Path() looks the names up in this directory.
    s_dir = new QTemporaryDir();
    ASSERT_TRUE(WriteTestWav(Path(u"tone60.wav"), 44100, 1, Sine(440, 60.0, 44100, 1)));
    ASSERT_TRUE(WriteTestWav(Path(u"tone4.wav"), 44100, 2, Sine(440, 4.0, 44100, 2)));
    ASSERT_TRUE(WriteTestWav(Path(u"tone48k.wav"), 48000, 1, Sine(440, 4.0, 48000, 1)));
    ASSERT_TRUE(WriteTestWav(Path(u"tone8k.wav"), 8000, 2, Sine(440, 4.0, 8000, 2)));
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  // Valid only between the set-up and the tear-down of the suite. Tests put further files into the
  // same directory, so their names must not clash with the shared ones.
  static QString Path(QStringView name) { return s_dir->filePath(name.toString()); }
  // Gives null both when the file cannot be decoded and when the tempo stream refuses its format,
  // so a test has to check the result before using it. The tests on refused rates and channel
  // counts rely on that null.
  static std::unique_ptr<TempoStream> OpenTempo(QStringView name) {
    auto opened = DecodingStream::Open(Path(name));
    if (!opened.Ok()) return nullptr;
    return TempoStream::Create(std::move(opened).Value());
  }

 protected:
  static QTemporaryDir* s_dir;
};
QTemporaryDir* TempoFixtures::s_dir = nullptr;

struct SpeedCase {
  const char* label;
  const char* file;
  double tempoPercent;
  double pitchSemitones;
  double rateHz;  // 0 = untouched
  int fileRate;
  double expectSeconds;
  double expectHz;
  double lengthTolerance;  // relative
  double pitchTolerance;   // relative
};

// Takes the parameter through WithParamInterface, because TestWithParam would bring in a second
// testing::Test base beside the one of the fixture.
class SpeedTest : public TempoFixtures, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTest, LengthAndFrequencyComeOutAsAsked) {
  const SpeedCase& c = GetParam();
  auto stream = OpenTempo(QString::fromLatin1(c.file));
  ASSERT_TRUE(stream);
  // Settings arrive one call at a time, as they would from separate controls. The case with all
  // three values comes out right only if a later call leaves the earlier settings in place.
  if (c.tempoPercent != 0) Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = c.tempoPercent; });
  if (c.pitchSemitones != 0) Adjust(*stream, [&](StretchParameters& p) { p.PitchSemitones = c.pitchSemitones; });
  if (c.rateHz != 0) Adjust(*stream, [&](StretchParameters& p) { p.RateHz = c.rateHz; });
  // Fixed stretch lengths, so that the expected figures do not hang on the default values.
  Adjust(*stream, [&](StretchParameters& p) { p.SequenceMs = 82; });
  Adjust(*stream, [&](StretchParameters& p) { p.SeekWindowMs = 28; });
  Adjust(*stream, [&](StretchParameters& p) { p.OverlapMs = 12; });
  const int channels = stream->Channels();
  bool overrun = false;
  const std::vector<std::int16_t> out = PullAll(*stream, 20000 / 2, &overrun);
  EXPECT_FALSE(overrun);
  EXPECT_EQ(stream->SampleRate(), c.fileRate);  // a rate change keeps the file's own rate
  // The samples are interleaved, so the count is divided by the channels before the rate. The
  // divisor is the file's rate, which stays the output rate even when RateHz changes the speed.
  const double seconds = double(out.size()) / channels / c.fileRate;
  EXPECT_NEAR(seconds, c.expectSeconds, c.expectSeconds * c.lengthTolerance);
  EXPECT_NEAR(DominantFrequency(Channel(out, channels, 0), c.fileRate), c.expectHz, c.expectHz * c.pitchTolerance);
  EXPECT_FALSE(stream->Active());
  // The position counts in seconds of the file, not of the output, so it ends at the file's length
  // however much the sound was stretched.
  EXPECT_NEAR(stream->PositionSeconds(), stream->LengthSeconds(), 0.05);
}

// Tempo changes the length alone: 60 s at +20 % last 60 / 1.2 = 50 s at 440 Hz. Pitch changes the
// frequency alone: two semitones up are 440 x 2^(2/12) = 493.883 Hz. Rate changes both: 48510 /
// 44100 = 1.1 gives 60 / 1.1 = 54.5 s at 484 Hz. In the combined case 52800 / 48000 is 1.1 again,
// so 4 s last 4 / 0.8 / 1.1 = 4.55 s, and the tone comes to 440 x 1.1 x 2^(-3/12), about 407 Hz.
INSTANTIATE_TEST_SUITE_P(
    Speeds, SpeedTest,
    ::testing::Values(SpeedCase{"unchanged", "tone4.wav", 0, 0, 0, 44100, 4.0, 440.0, 0.002, 0.002},
                      SpeedCase{"tempo_plus20", "tone60.wav", 20, 0, 0, 44100, 50.0, 440.0, 0.002, 0.005},
                      SpeedCase{"tempo_minus25", "tone4.wav", -25, 0, 0, 44100, 4.0 / 0.75, 440.0, 0.002, 0.005},
                      SpeedCase{"pitch_plus2", "tone4.wav", 0, 2, 0, 44100, 4.0, 493.883, 0.002, 0.005},
                      SpeedCase{"rate_plus10", "tone60.wav", 0, 0, 48510, 44100, 60.0 / 1.1, 484.0, 0.002, 0.005},
                      SpeedCase{"mono_48k_all_three", "tone48k.wav", -20, -3, 52800, 48000, 4.0 / 0.8 / 1.1,
                                440.0 * 1.1 * std::pow(2.0, -3.0 / 12), 0.002, 0.005},
                      SpeedCase{"stereo_8k_rate_down", "tone8k.wav", 0, 0, 6000, 8000, 4.0 / 0.75, 330.0, 0.002,
                                0.005}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(TempoFixtures, SecondPassFromZeroRepeatsTheFirst) {
  auto stream = OpenTempo(u"tone4.wav");
  ASSERT_TRUE(stream);
  Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = 30; });
  Adjust(*stream, [&](StretchParameters& p) { p.PitchSemitones = -3; });
  const auto first = PullAll(*stream, 10000);
  ASSERT_TRUE(stream->Seek(0));
  EXPECT_TRUE(stream->Active());
  EXPECT_DOUBLE_EQ(stream->PositionSeconds(), 0.0);
  // Compared sample by sample and with another block size, an odd one for a stereo file. Anything
  // left in the stretcher after the seek, or any dependence on how the reads are divided, would
  // show as a difference.
  EXPECT_EQ(PullAll(*stream, 7777), first);
}

TEST_F(TempoFixtures, LevelReadingsWalkTheStreamOnceAndFindItsPeak) {
  // A quiet tone with one loud burst on the right channel only.
  std::vector<std::int16_t> pcm = Sine(440, 3.0, 44100, 2, 0.2);
  const auto burst = Sine(440, 0.01, 44100, 1, 0.9);
  // The burst starts at frame 70000, about 1.59 s in, and lasts 441 frames; index frame x 2 + 1 is
  // the right sample of a stereo frame.
  for (std::size_t i = 0; i < burst.size(); ++i) pcm[(70000 + i) * 2 + 1] = burst[i];
  ASSERT_TRUE(WriteTestWav(Path(u"burst.wav"), 44100, 2, pcm));
  auto stream = OpenTempo(u"burst.wav");
  ASSERT_TRUE(stream);
  Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = 20; });
  int left = 0;
  int right = 0;
  int readings = 0;
  // Reading levels consumes the stream just as Read does, so the loop ends when the stream does,
  // and a further reading gives nothing.
  while (stream->Active()) {
    const std::optional<LevelReading> level = stream->ReadLevel();
    if (!level) break;
    left = std::max(left, level->Left);
    right = std::max(right, level->Right);
    ++readings;
  }
  EXPECT_FALSE(stream->ReadLevel().has_value());
  // Each reading covers 20 ms of output. Three seconds at +20 % last 2.5 s, which makes about 125
  // readings; skipped or repeated stretches would change the number.
  EXPECT_NEAR(readings * 0.020, 2.5, 0.03);
  // The same samples pulled as blocks in a second pass hold the same peaks.
  ASSERT_TRUE(stream->Seek(0));
  const auto all = PullAll(*stream);
  // Exact equality is possible because the second pass delivers the same samples as the first, so
  // both ways of reading must find the same highest one.
  EXPECT_EQ(left, PeakOf(Channel16(all, 0)));
  EXPECT_EQ(right, PeakOf(Channel16(all, 1)));
  EXPECT_GT(right, 0.85 * 32767);
  EXPECT_LT(left, 0.25 * 32767);
}

TEST_F(TempoFixtures, ProcessHookSeesEveryDeliveredBlock) {
  auto stream = OpenTempo(u"tone4.wav");
  ASSERT_TRUE(stream);
  const auto plain = PullAll(*stream);
  ASSERT_TRUE(stream->Seek(0));
  std::size_t seen = 0;
  // The count is in samples over all channels, not in frames, and the hook changes the samples in
  // place before the reader gets them.
  stream->SetProcessHook([&](std::int16_t* samples, std::size_t count) {
    seen += count;
    for (std::size_t i = 0; i < count; ++i) samples[i] = std::int16_t(samples[i] / 2);
  });
  const auto halved = PullAll(*stream);
  // Fatal, because the loop below indexes both vectors by the size of the first.
  ASSERT_EQ(halved.size(), plain.size());
  EXPECT_EQ(seen, plain.size());
  // The step is odd, so on this stereo stream the samples checked fall on both channels in turn.
  for (std::size_t i = 0; i < plain.size(); i += 997) EXPECT_EQ(halved[i], std::int16_t(plain[i] / 2));
}

TEST_F(TempoFixtures, TempoChangedHalfwayTakesEffectThere) {
  auto stream = OpenTempo(u"tone4.wav");
  ASSERT_TRUE(stream);
  // One second of stereo at 44100 Hz.
  std::vector<std::int16_t> block(44100 * 2);
  std::size_t total = 0;
  total += stream->Read(block.data(), block.size());  // 1 s unchanged
  total += stream->Read(block.data(), block.size());  // 2 s
  EXPECT_NEAR(stream->PositionSeconds(), 2.0, 0.1);
  Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = 100; });
  total += PullAll(*stream).size();
  // 2 s as they were, then the other 2 s of the file at double speed.
  EXPECT_NEAR(double(total) / 2 / 44100, 3.0, 0.05);
}

// A live change as the preview makes it (PreventClick on, blocks of 512 frames as the player
// pulls them): neither a mute (the level of every 2 ms stays up) nor a step steeper than the
// tone's own, with either engine, from and to the untouched stream too.
struct LiveChangeCase {
  const char* label;
  core::TimeStretchEngine engine;
  StretchParameters from;  // speed values only; PreventClick and the engine are set by the test
  StretchParameters to;
};
void PrintTo(const LiveChangeCase& c, std::ostream* os) { *os << c.label; }

// Leaves everything but the three speed values at its default; a rate of 0 means the file's own.
StretchParameters Speeds(double tempo, double pitch, double rateHz) {
  StretchParameters p;
  p.TempoPercent = tempo;
  p.PitchSemitones = pitch;
  p.RateHz = rateHz;
  return p;
}

class LiveChangeTest : public TempoFixtures, public ::testing::WithParamInterface<LiveChangeCase> {};

TEST_P(LiveChangeTest, NeitherMutesNorSteps) {
  const LiveChangeCase& c = GetParam();
  auto stream = OpenTempo(u"tone4.wav");
  ASSERT_TRUE(stream);
  // Works on copies of the case's values, so that the engine and PreventClick can be set the same
  // way on both sides of the change.
  StretchParameters from = c.from;
  from.PreventClick = true;
  from.Engine = c.engine;
  stream->SetParameters(from);
  constexpr std::size_t kBlock = 512 * 2;
  std::vector<std::int16_t> out;
  const auto pull = [&](double seconds) {
    std::vector<std::int16_t> block(kBlock);
    // Counts samples and stops after the first block that reaches the goal, so it may deliver a
    // little more than asked. The assertion guards against an endless loop once the stream runs
    // dry; being fatal, it leaves the lambda but not the test.
    for (std::size_t got = 0; got < std::size_t(seconds * 44100) * 2;) {
      const std::size_t n = stream->Read(block.data(), block.size());
      ASSERT_GT(n, 0u);
      out.insert(out.end(), block.begin(), block.begin() + std::ptrdiff_t(n));
      got += n;
    }
  };
  pull(0.8);
  // In frames, like the index into the single channel taken below. The true count is used because
  // pull() may overshoot.
  const std::size_t changedAt = out.size() / 2;
  StretchParameters to = c.to;
  to.PreventClick = true;
  to.Engine = c.engine;
  stream->SetParameters(to);
  pull(0.4);
  const std::vector<float> x = Channel(out, 2, 0);
  // The tone's own: its steepest step at the higher of the two frequencies.
  const auto hz = [](const StretchParameters& p) {
    return 440 * std::exp2(p.PitchSemitones / 12) * (p.RateHz > 0 ? p.RateHz / 44100 : 1.0);
  };
  // A sine of amplitude A and frequency f rises by at most A x 2 x pi x f / rate from one frame to
  // the next. At half of full scale and 440 Hz that is about 1027. The higher of the two
  // frequencies sets the bound, since both tones lie in the stretch examined.
  const double own = 0.5 * 32767 * 2 * M_PI * std::max(hz(c.from), hz(c.to)) / 44100;
  const auto rms = [&](std::size_t start, std::size_t frames) {
    double sum = 0;
    for (std::size_t i = start; i < start + frames; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / double(frames));
  };
  // The level over the last 0.2 s before the change, well after the stream has started.
  const double steady = rms(changedAt - 8820, 8820);
  double lowest = steady;
  double largestStep = 0;
  const std::size_t window = 88;  // 2 ms
  // Windows overlap by half, so a short gap cannot hide on a border between two. The range of
  // 15000 frames stays inside the 0.4 s, or 17640 frames, pulled after the change.
  for (std::size_t f = changedAt; f + window < changedAt + 15000; f += window / 2) lowest = std::min(lowest, rms(f, window));
  // Starts 0.1 s before the change, so the border between old and new sound is included and x[f -
  // 1] exists.
  for (std::size_t f = changedAt - 4410; f < changedAt + 15000; ++f) largestStep = std::max(largestStep, double(std::abs(x[f] - x[f - 1])));
  std::printf("[ figures  ] %s: lowest 2 ms level %.0f%% of the steady one; largest step %.2f of the tone's own\n",
              c.label, 100 * lowest / steady, largestStep / own);
  // A window of 88 frames is shorter than one period of 440 Hz, which is about 100, so its level
  // sways with the phase even in a steady tone. Half the steady level leaves room for that and
  // still catches a mute.
  EXPECT_GT(lowest, 0.5 * steady);
  EXPECT_LT(largestStep, 1.3 * own);
}

// The rates are simple factors of 44100: 46305 is 1.05, 46746 is 1.06, 44541 is 1.01 and 43659 is
// 0.99. Steps from and to all zeros cross between the untouched stream and the stretched one, and
// two cases pass from above the neutral value to below it.
INSTANTIATE_TEST_SUITE_P(
    Changes, LiveChangeTest,
    ::testing::Values(
        LiveChangeCase{"pitch_from_untouched", core::TimeStretchEngine::Standard, Speeds(0, 0, 0), Speeds(0, 1, 0)},
        LiveChangeCase{"pitch_step", core::TimeStretchEngine::Standard, Speeds(0, 1, 0), Speeds(0, 1.5, 0)},
        LiveChangeCase{"pitch_across_zero", core::TimeStretchEngine::Standard, Speeds(0, 0.5, 0), Speeds(0, -0.5, 0)},
        LiveChangeCase{"pitch_to_untouched", core::TimeStretchEngine::Standard, Speeds(0, 0.5, 0), Speeds(0, 0, 0)},
        LiveChangeCase{"tempo_step", core::TimeStretchEngine::Standard, Speeds(10, 0, 0), Speeds(12, 0, 0)},
        LiveChangeCase{"tempo_from_untouched", core::TimeStretchEngine::Standard, Speeds(0, 0, 0), Speeds(2, 0, 0)},
        LiveChangeCase{"rate_step", core::TimeStretchEngine::Standard, Speeds(0, 0, 46305), Speeds(0, 0, 46746)},
        LiveChangeCase{"rate_across_the_files", core::TimeStretchEngine::Standard, Speeds(0, 0, 44541),
                       Speeds(0, 0, 43659)},
        LiveChangeCase{"all_three", core::TimeStretchEngine::Standard, Speeds(-20, 2.5, 47628), Speeds(-18, 3, 48069)},
        LiveChangeCase{"hq_pitch_step", core::TimeStretchEngine::HighQuality, Speeds(0, 1, 0), Speeds(0, 1.5, 0)},
        LiveChangeCase{"hq_pitch_from_untouched", core::TimeStretchEngine::HighQuality, Speeds(0, 0, 0),
                       Speeds(0, 1, 0)},
        LiveChangeCase{"hq_rate_step", core::TimeStretchEngine::HighQuality, Speeds(-10, 0, 46305),
                       Speeds(-10, 0, 46746)}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(TempoFixtures, SeekMovesThePosition) {
  auto stream = OpenTempo(u"tone4.wav");
  ASSERT_TRUE(stream);
  Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = 50; });
  // The target is a time in the file, whatever the tempo is. One second of the file is left, and
  // at +50 % it lasts 1 / 1.5 = 0.67 s.
  ASSERT_TRUE(stream->Seek(3.0));
  EXPECT_NEAR(stream->PositionSeconds(), 3.0, 0.01);
  const auto rest = PullAll(*stream);
  EXPECT_NEAR(double(rest.size()) / 2 / 44100, 1.0 / 1.5, 0.02);
}

TEST_F(TempoFixtures, PreventClickKeepsTheLength) {
  auto stream = OpenTempo(u"tone4.wav");
  ASSERT_TRUE(stream);
  Adjust(*stream, [&](StretchParameters& p) { p.PreventClick = true; });
  std::vector<std::int16_t> block(44100 * 2);
  std::size_t total = stream->Read(block.data(), block.size());
  // One second was delivered before the change, so the whole comes to 1 + 1.5 = 2.5 s. Sound lost
  // or doubled where the click is prevented would move this figure.
  Adjust(*stream, [&](StretchParameters& p) { p.RateHz = 44100 * 2.0; });  // the remaining 3 s of the file in 1.5 s
  total += PullAll(*stream).size();
  EXPECT_NEAR(double(total) / 2 / 44100, 2.5, 0.03);
}

TEST_F(TempoFixtures, RefusesRatesTheStretcherCannotTakeAndTakesTheHighestItCan) {
  struct Case {
    int rate;
    bool works;
  };
  for (const Case c : {Case{192000, true}, Case{352800, false}, Case{384000, false}}) {
    SCOPED_TRACE(c.rate);
    const QString name = QStringLiteral("hires_%1.wav").arg(c.rate);
    ASSERT_TRUE(WriteTestWav(Path(name), c.rate, 2, Sine(440, 0.2, c.rate, 2)));
    auto stream = OpenTempo(name);
    // A refusal shows as a null stream right at opening, not as silence or an error in a later
    // read.
    ASSERT_EQ(bool(stream), c.works);
    if (stream) {
      Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = 20; });
      // Also runs the highest accepted rate through the stretcher, because opening the stream
      // alone would not prove that it can work: 0.2 s at +20 % last 0.167 s.
      EXPECT_NEAR(double(PullAll(*stream).size()) / 2 / c.rate, 0.2 / 1.2, 0.001);
    }
  }
}

TEST_F(TempoFixtures, IgnoresSettingsOutOfRange) {
  auto stream = OpenTempo(u"tone4.wav");
  ASSERT_TRUE(stream);
  // At -100 % the speed would be zero and the output would never end. NaN on the next line is
  // false in every comparison, so a check written as "below the minimum or above the maximum"
  // would let it through.
  Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = -100; });
  Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = std::nan(""); });
  Adjust(*stream, [&](StretchParameters& p) { p.RateHz = 0; });
  Adjust(*stream, [&](StretchParameters& p) { p.RateHz = -44100; });
  Adjust(*stream, [&](StretchParameters& p) { p.PitchSemitones = 1000; });
  Adjust(*stream, [&](StretchParameters& p) { p.OverlapMs = -1; });
  const auto out = PullAll(*stream);
  // The full four seconds show that none of the values changed the speed.
  EXPECT_NEAR(double(out.size()) / 2 / 44100, 4.0, 0.01);
}

struct MixCase {
  const char* label;
  double rightSign;  // right channel = sign x left
  int frequency;
  double expectPeakRatio;  // of full scale
};

class MonoMixTest : public TempoFixtures, public ::testing::WithParamInterface<MixCase> {};

TEST_P(MonoMixTest, OneChannelWithoutClipping) {
  const MixCase& c = GetParam();
  // Just below full scale: an unchanged stream delivers the file's own samples, and a tone
  // whose tops touch the limit would count as clipped before any mixing.
  std::vector<std::int16_t> pcm = Sine(440, 2.0, 44100, 2, 0.999);
  // Builds the right channel from the left sample just before it. With sign -1 the two cancel in
  // the mix, so the expected peak is 0; with sign 1 the mix must not grow beyond one channel.
  for (std::size_t i = 1; i < pcm.size(); i += 2) pcm[i] = std::int16_t(std::lrint(c.rightSign * pcm[i - 1]));
  const QString name = QStringLiteral("mix_%1.wav").arg(QString::fromLatin1(c.label));
  ASSERT_TRUE(WriteTestWav(Path(name), 44100, 2, pcm));
  auto stream = OpenTempo(name);
  ASSERT_TRUE(stream);
  // The mixer pulls from the tempo stream, which is declared before it and therefore outlives it.
  auto mixer = MonoMixer::Create(*stream, c.frequency);
  ASSERT_TRUE(mixer);
  EXPECT_EQ(mixer->Channels(), 1);
  EXPECT_EQ(mixer->SampleRate(), c.frequency);
  const auto mono = PullAll(*mixer, 10000);
  EXPECT_FALSE(mixer->Active());
  // Every frame, including what the resampler still held when the stream ended.
  EXPECT_NEAR(double(mono.size()), 2.0 * c.frequency, 1.0);
  const int peak = PeakOf(mono);
  EXPECT_NEAR(peak, c.expectPeakRatio * 32767, 32767 * 0.02);
  int atLimit = 0;
  for (std::int16_t s : mono) atLimit += (s >= 32767 || s <= -32767) ? 1 : 0;
  EXPECT_LT(atLimit, 10) << "flattened tops mean clipping";
  // The cancelled mix is silence and has no frequency to measure.
  if (c.expectPeakRatio > 0.5) {
    std::vector<float> f(mono.begin(), mono.end());
    EXPECT_NEAR(DominantFrequency(f, c.frequency), 440.0, 2.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Mixes, MonoMixTest,
                         ::testing::Values(MixCase{"same_full_scale", 1.0, 44100, 1.0},
                                           MixCase{"opposite", -1.0, 44100, 0.0},
                                           MixCase{"at_48510", 1.0, 48510, 1.0}),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(TempoFixtures, SixChannelsMixDownWithoutClipping) {
  // All six channels carry the same tone at full scale, the hardest case for a sum: added without
  // scaling it would reach six times the limit and come out flattened.
  ASSERT_TRUE(WriteTestWav(Path(u"six.wav"), 44100, 6, Sine(440, 1.0, 44100, 6, 1.0)));
  auto stream = OpenTempo(u"six.wav");
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->Channels(), 6);
  Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = 10; });
  auto mixer = MonoMixer::Create(*stream, 44100);
  ASSERT_TRUE(mixer);
  const auto mono = PullAll(*mixer, 10000);
  EXPECT_NEAR(double(mono.size()) / 44100, 1.0 / 1.1, 0.01);
  int atLimit = 0;
  for (std::int16_t s : mono) atLimit += (s >= 32767 || s <= -32767) ? 1 : 0;
  EXPECT_LT(atLimit, 10);
  std::vector<float> f(mono.begin(), mono.end());
  EXPECT_NEAR(DominantFrequency(f, 44100), 440.0, 2.0);
}

TEST_F(TempoFixtures, MonoLevelReadingsGiveTheSameValueTwice) {
  ASSERT_TRUE(WriteTestWav(Path(u"mono_level.wav"), 44100, 1, Sine(440, 0.5, 44100, 1, 0.6)));
  auto stream = OpenTempo(u"mono_level.wav");
  ASSERT_TRUE(stream);
  const std::optional<LevelReading> level = stream->ReadLevel();
  ASSERT_TRUE(level);
  // A file with one channel has no right side of its own, so both sides report the same sample
  // value. One reading of 20 ms holds almost nine periods of 440 Hz, so it is sure to meet a peak
  // near 0.6 x 32767 = 19660.
  EXPECT_EQ(level->Left, level->Right);
  EXPECT_NEAR(level->Left, 0.6 * 32767, 0.02 * 32767);
}

TEST_F(TempoFixtures, RefusesSixteenChannelsAndTakesFifteen) {
  for (const int channels : {15, 16}) {
    SCOPED_TRACE(channels);
    const QString name = QStringLiteral("ch%1.wav").arg(channels);
    ASSERT_TRUE(WriteTestWav(Path(name), 44100, channels, Sine(440, 0.2, 44100, channels)));
    auto stream = OpenTempo(name);
    ASSERT_EQ(bool(stream), channels < 16);
    if (!stream) continue;
    // Sets a factor of 1.1, so that the fifteen channels really pass through the processing
    // instead of being handed on unchanged; 0.2 s then last 0.182 s.
    Adjust(*stream, [](StretchParameters& p) { p.RateHz = 48510; });
    EXPECT_NEAR(double(PullAll(*stream).size()) / channels / 44100, 0.2 / 1.1, 0.002);
  }
}

TEST_F(TempoFixtures, UnchangedValuesDeliverTheFileUntouched) {
  std::vector<std::int16_t> noise(44100 * 2);
  std::uint32_t x = 12345;
  // A linear congruential generator: the unsigned product wraps at 32 bits and the upper 16 bits
  // become the sample. Noise shows up any resampling or rounding that a smooth tone might hide,
  // and the fixed start value repeats it on each run.
  for (auto& v : noise) v = std::int16_t((x = x * 1664525u + 1013904223u) >> 16);
  ASSERT_TRUE(WriteTestWav(Path(u"noise.wav"), 44100, 2, noise));
  auto stream = OpenTempo(u"noise.wav");
  ASSERT_TRUE(stream);
  // Naming the file's own rate must count as no change, just like leaving the rate unset.
  Adjust(*stream, [](StretchParameters& p) { p.RateHz = 44100; });  // the file's own rate
  EXPECT_EQ(PullAll(*stream, 7777), noise);
  ASSERT_TRUE(stream->Seek(0));
  EXPECT_EQ(PullAll(*stream), noise);
}

TEST_F(TempoFixtures, ALiveReturnToUnchangedValuesLosesNothing) {
  auto stream = OpenTempo(u"tone4.wav");
  ASSERT_TRUE(stream);
  Adjust(*stream, [](StretchParameters& p) { p.TempoPercent = 100; });
  std::vector<std::int16_t> block(44100 * 2);
  std::size_t total = stream->Read(block.data(), block.size());  // 2 s of the file in 1 s
  // At this moment the stretcher may still hold sound that it has taken in but not given out. That
  // has to be delivered too: 1 s so far plus the 2 s left of the file make 3 s.
  Adjust(*stream, [](StretchParameters& p) { p.TempoPercent = 0; });
  total += PullAll(*stream).size();
  EXPECT_NEAR(double(total) / 2 / 44100, 3.0, 0.05);
  EXPECT_NEAR(stream->PositionSeconds(), 4.0, 0.01);
}

TEST_F(TempoFixtures, LongTimeStretchSettingsAreHandedOverAndDrainedToTheEnd) {
  const auto pull = [&](int sequence, int seek, int overlap) {
    auto stream = OpenTempo(u"tone4.wav");
    Adjust(*stream, [&](StretchParameters& p) {
      p.TempoPercent = -50;
      p.SequenceMs = sequence;
      p.SeekWindowMs = seek;
      p.OverlapMs = overlap;
    });
    return PullAll(*stream);
  };
  const auto longest = pull(500, 500, 100);
  const auto longer = pull(1000, 600, 120);
  // Half the tempo doubles 4 s to 8 s, and the count must match to the sample. Long sequences
  // leave much sound in the stretcher at the end of the file, so a drain that stopped early would
  // fall short.
  EXPECT_EQ(longest.size(), std::size_t(44100) * 8 * 2);
  EXPECT_EQ(longer.size(), std::size_t(44100) * 8 * 2);
  // Beyond the old limits, and not dropped for the defaults.
  EXPECT_NE(longer, longest);
  EXPECT_NE(longer, pull(0, 0, core::kDefaultOverlapLength));
}

TEST_F(TempoFixtures, TheLevelPeakLooksAtEveryChannel) {
  std::vector<std::int16_t> pcm = Sine(440, 0.1, 44100, 6, 0.05);
  const auto loud = Sine(440, 0.1, 44100, 1, 0.8);
  // The loud tone goes into the third of six channels alone, at index frame x 6 + 2, while the
  // others stay at 0.05. Left must then read about 1638 and Peak about 26214, which fails if the
  // peak is formed from the first two channels.
  for (std::size_t f = 0; f < loud.size(); ++f) pcm[f * 6 + 2] = loud[f];
  ASSERT_TRUE(WriteTestWav(Path(u"centre.wav"), 44100, 6, pcm));
  auto stream = OpenTempo(u"centre.wav");
  ASSERT_TRUE(stream);
  const std::optional<LevelReading> level = stream->ReadLevel();
  ASSERT_TRUE(level);
  EXPECT_NEAR(level->Left, 0.05 * 32767, 100);
  EXPECT_NEAR(level->Peak, 0.8 * 32767, 100);
}

struct SteadyReadCase {
  const char* label;
  core::TimeStretchEngine engine;
  bool levels;  // ReadLevel, the analysis of normalising, instead of Read
};

class SteadyReadTest : public TempoFixtures, public ::testing::WithParamInterface<SteadyReadCase> {};

// Once its buffers have grown to their size, the stream allocates nothing per block: not in its
// own stages, not around the stretch engines.
TEST_P(SteadyReadTest, AllocatesNothingPerBlockOnceUnderWay) {
  const SteadyReadCase& c = GetParam();
  auto stream = OpenTempo(u"tone60.wav");
  ASSERT_TRUE(stream);
  Adjust(*stream, [&](StretchParameters& p) {
    p.TempoPercent = 20;
    p.PitchSemitones = 1;
    p.Engine = c.engine;
  });
  // Allocated before the counting starts, so the test's own buffer is not counted.
  std::vector<std::int16_t> block(10000);
  // One block or one level reading per call. Sixty blocks of 10000 mono samples are 13.6 s of
  // output, or some 16 s of the file at +20 %, so the 60 s tone does not run out during the
  // measurement.
  const auto pull = [&] { return c.levels ? stream->ReadLevel().has_value() : stream->Read(block.data(), block.size()) > 0; };
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(pull());  // warm-up: the buffers grow
  t_allocations = 0;
  t_counting = true;
  bool read = true;
  // No assertion inside the counted loop, since GoogleTest may allocate memory itself. The outcome
  // is kept in a flag and checked after counting is switched off.
  for (int i = 0; i < 30 && read; ++i) read = pull();
  t_counting = false;
  EXPECT_TRUE(read);
  EXPECT_EQ(t_allocations, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SteadyReadTest,
    ::testing::Values(SteadyReadCase{"StandardBlocks", core::TimeStretchEngine::Standard, false},
                      SteadyReadCase{"StandardLevels", core::TimeStretchEngine::Standard, true},
                      SteadyReadCase{"HighQualityBlocks", core::TimeStretchEngine::HighQuality, false},
                      SteadyReadCase{"HighQualityLevels", core::TimeStretchEngine::HighQuality, true}),
    vt::test::LabelOf());

}  // namespace
}  // namespace vt::audio
