/*
 * Drives a PreviewController through whole playbacks without a sound device and judges them by the
 * samples its output recorded and the signals it sent. A test builds the controller, loads one of
 * the WAV files written once per suite, starts it and turns the event loop until Ended has been
 * counted. The recordings belong to the test's factory, so they can be read after the controller
 * has dropped its player. Tests that check lengths or peaks run the output at pace 0; those that
 * pause, stop or change values during playback run it at pace 1.0.
 */
#include "audio/preview_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include <QTemporaryDir>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "audio/decoding_stream.h"
#include "audio/tempo_stream.h"
#include "core/message_table.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/audio/preview_fixtures.h"

namespace vt::audio {
namespace {

using namespace vt::audio::testing;
using namespace std::chrono_literals;

constexpr int kRate = 44100;

// A test has to call Make(), or fill m_preview itself, before Load(), because the constructor
// creates no controller. The directory and its files are shared and only read, so the tests do not
// depend on their order.
class PreviewControllerTest : public ::testing::Test {
 public:
  // PreviewFailureTest inherits this function and its counterpart, so they run once for each of
  // the two suites. The directory is then made anew, which is why the teardown resets the pointer
  // after deleting it.
  static void SetUpTestSuite() {
    EnsureCoreApplication();
    s_dir = new QTemporaryDir();
    ASSERT_TRUE(WriteTestWav(Path(u"tone1.wav"), kRate, 2, Sine(440, 1.0, kRate, 2)));
    ASSERT_TRUE(WriteTestWav(Path(u"tone3.wav"), kRate, 2, Sine(440, 3.0, kRate, 2)));
    ASSERT_TRUE(WriteTestWav(Path(u"sixteen.wav"), kRate, 16, Sine(440, 0.2, kRate, 16)));
    // One second of tone, three of silence, one of tone.
    std::vector<std::int16_t> paused = Sine(440, 1.0, kRate, 2);
    // The vector holds interleaved stereo values, so three seconds are 3 * 44100 * 2 = 264600
    // zeros. With the tone before and after them the file lasts five seconds, the duration passed
    // to Load() for it.
    paused.resize(paused.size() + std::size_t(3 * kRate * 2), 0);
    const std::vector<std::int16_t> tone = Sine(440, 1.0, kRate, 2);
    paused.insert(paused.end(), tone.begin(), tone.end());
    ASSERT_TRUE(WriteTestWav(Path(u"paused.wav"), kRate, 2, paused));
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  static QString Path(QStringView name) { return s_dir->filePath(name.toString()); }

 protected:
  // Records what is played; fast, or at real-time pace where timing is what is tested.
  void Make(double pace) {
    // The controller gets a callable that holds a bare pointer to this factory, so the factory has
    // to live longer. Members are destroyed in reverse order of declaration, and m_preview is
    // declared after m_factory for that to hold.
    m_factory = std::make_unique<RecordingFactory>(RecordingAudioOutput::Options{
        .PeriodFrames = 1024, .Pace = pace, .SkipSilence = pace == 0});
    m_preview = std::make_unique<PreviewController>(m_factory->Factory());
    QObject::connect(m_preview.get(), &PreviewController::PositionChanged,
                     [this](std::uint32_t s) { m_positions.push_back(s); });
    QObject::connect(m_preview.get(), &PreviewController::Ended, [this] { ++m_ended; });
  }
  // The duration is whatever the test says and is not read from the file. Tests that need the set
  // volume from the first sample pass 0, because a duration of 1 brings a fade-in.
  void Load(QStringView name, std::uint32_t duration) { m_preview->Load(Path(name), kRate, duration); }
  // The count is never reset here. A test that starts a second playback must set m_ended back to 0
  // first, or this returns at once on the earlier end.
  bool WaitForEnd(std::chrono::milliseconds timeout = 15s) {
    return WaitWithEvents([&] { return m_ended > 0; }, timeout);
  }

  static QTemporaryDir* s_dir;
  std::unique_ptr<RecordingFactory> m_factory;
  std::unique_ptr<PreviewController> m_preview;
  std::vector<std::uint32_t> m_positions;
  int m_ended = 0;
};
QTemporaryDir* PreviewControllerTest::s_dir = nullptr;

TEST_F(PreviewControllerTest, StartsWithAFadeInAndEndsBackInTheStoppedState) {
  Make(0);
  Load(u"tone1.wav", 1);
  // Comparing the reason with an empty string, rather than asking for success, puts the
  // controller's own message in the output when the start fails.
  ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
  EXPECT_EQ(m_preview->State(), PreviewController::PlayState::Playing);
  EXPECT_TRUE(m_preview->IsActive());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_EQ(m_ended, 1);
  EXPECT_EQ(m_preview->State(), PreviewController::PlayState::Stopped);
  EXPECT_FALSE(m_preview->IsActive());
  const auto played = m_factory->Recorded();
  ASSERT_EQ(played.size(), std::size_t(kRate) * 2);  // unchanged speeds: every frame once
  // The first 10 ms are far below the tone's level, from 150 ms on it is all there.
  const auto early = std::vector<std::int16_t>(played.begin(), played.begin() + 441 * 2);
  // The recording is interleaved, so frame numbers are doubled: 441 frames are 10 ms at 44100 Hz
  // and 6615 frames are 150 ms. The tone peaks at 16384, so the early part has to stay below 0.2 *
  // 16384, about 3277.
  const auto late = std::vector<std::int16_t>(played.begin() + 6615 * 2, played.end());
  EXPECT_LT(PeakOf(early), 0.2 * 16384);
  EXPECT_NEAR(PeakOf(late), 16384, 200);
}

TEST_F(PreviewControllerTest, ADurationOfZeroStartsAtTheSliderVolumeAtOnce) {
  Make(0);
  Load(u"tone1.wav", 0);
  m_preview->SetVolume(50);
  ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
  ASSERT_TRUE(WaitForEnd());
  const auto played = m_factory->Recorded();
  const auto tone = Sine(440, 1.0, kRate, 2);
  ASSERT_EQ(played.size(), tone.size());
  // The first 10 ms are where a fade-in would show, so they are compared sample by sample. A
  // volume of 50 halves each value, and the tolerance of 1 leaves room for rounding.
  for (std::size_t i = 0; i < 441 * 2; ++i) ASSERT_NEAR(played[i], tone[i] * 0.5, 1.0) << i;
}

// One way for Start() to fail. The label becomes the test's name suffix, and outputFails makes the
// output factory return null in place of a recording output.
struct FailureCase {
  const char* label;
  const char16_t* file;
  bool outputFails;
  core::MessageId message;
};

class PreviewFailureTest : public PreviewControllerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PreviewFailureTest, ReportsTheErrorAndStaysStopped) {
  const FailureCase& c = GetParam();
  // Make() is not used because its factory cannot return null. Capturing the case by reference is
  // fine here, as the parameter lives as long as the running test.
  m_preview = std::make_unique<PreviewController>([&c]() -> std::unique_ptr<AudioOutput> {
    if (c.outputFails) return nullptr;
    return std::make_unique<RecordingAudioOutput>();
  });
  m_preview->Load(Path(c.file), kRate, 1);
  const core::Result<void> started = m_preview->Start({}, {});
  EXPECT_FALSE(started.Ok());
  const QString& error = started.Reason();
  // Of the messages used here only CannotStartPlayback has the path put into it; the others are
  // taken as they stand.
  const QString expected = c.message == core::MessageId::CannotStartPlayback
                               ? core::Message(c.message).arg(Path(c.file))
                               : core::Message(c.message);
  if (c.message == core::MessageId::PlaybackDeviceMissing) {
    // Only the first 20 characters are compared, so the rest of the reported text may differ from
    // the table's.
    EXPECT_TRUE(error.startsWith(expected.left(20))) << error.toStdString();
  } else {
    EXPECT_EQ(error, expected);
  }
  EXPECT_EQ(m_preview->State(), PreviewController::PlayState::Stopped);
  EXPECT_FALSE(m_preview->IsActive());
}

// Each case leaves one obstacle: a file that does not exist, a file that exists but has sixteen
// channels, and a playable file with no output to play it on. The expected message therefore shows
// which step refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewFailureTest,
    ::testing::Values(FailureCase{"file_gone", u"gone.wav", false, core::MessageId::CannotStartPlayback},
                      FailureCase{"sixteen_channels", u"sixteen.wav", false, core::MessageId::CannotCreateTempoStream},
                      FailureCase{"no_output", u"tone1.wav", true, core::MessageId::PlaybackDeviceMissing}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST_F(PreviewControllerTest, PauseReportsOnceAndHoldsSeekMovesThePausePoint) {
  // At pace 0 the three seconds could be over before the first position report, leaving nothing to
  // pause.
  Make(1.0);
  Load(u"tone3.wav", 3);
  ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
  ASSERT_TRUE(WaitWithEvents([&] { return !m_positions.empty(); }));  // the 300 ms tick runs
  m_preview->Pause();
  EXPECT_EQ(m_preview->State(), PreviewController::PlayState::Paused);
  // Both counts are taken after Pause() has returned, so a position it reports itself is already
  // included and only later ones would break the comparison.
  const std::size_t ticks = m_positions.size();
  const std::size_t frames = m_factory->Recorded().size() / 2;
  // A condition that never holds turns this into a plain wait with the event loop running. 700 ms
  // leaves room for two ticks of 300 ms, had the timer gone on.
  WaitWithEvents([] { return false; }, 700ms);
  EXPECT_EQ(m_positions.size(), ticks);  // no tick while paused
  EXPECT_EQ(m_factory->Recorded().size() / 2, frames);
  EXPECT_TRUE(m_preview->IsActive());  // a paused stream does not end
  EXPECT_EQ(m_ended, 0);
  // Moving to second 2 of a three-second file leaves one second to play, whatever point the pause
  // had reached.
  m_preview->Seek(2);
  m_preview->Resume();
  EXPECT_EQ(m_preview->State(), PreviewController::PlayState::Playing);
  ASSERT_TRUE(WaitForEnd());
  // About one second more from second 2 (the device period and the ring add a little). Only
  // what sounds counts: a recording at real-time pace also holds the silence of a busy
  // machine's late blocks and of the wait for the end to be seen.
  const auto recorded = m_factory->Recorded();
  constexpr std::size_t kBlock = kRate / 100;
  std::size_t sounding = 0;
  // Counting starts at the frame reached when pausing, so what was heard before does not count.
  // The bound drops a last block shorter than 441 frames, which keeps the reads inside the
  // recording.
  for (std::size_t at = frames; (at + kBlock) * 2 <= recorded.size(); at += kBlock) {
    double sum = 0;
    for (std::size_t i = at * 2; i < (at + kBlock) * 2; ++i) sum += double(recorded[i]) * recorded[i];
    // This is the root mean square over both channels, 882 values per 10 ms block. A tone peaking
    // at 16384 gives about 11585, far above 300, while silence gives 0.
    if (std::sqrt(sum / (2 * kBlock)) > 300) sounding += kBlock;
  }
  const double more = double(sounding) / kRate;
  EXPECT_GT(more, 0.8);
  EXPECT_LT(more, 1.3);
}

TEST_F(PreviewControllerTest, StopFadesOutAndTheEndIsSeenSoonAfter) {
  Make(1.0);
  Load(u"tone3.wav", 3);
  ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
  WaitWithEvents([] { return false; }, 400ms);
  const auto stopAt = std::chrono::steady_clock::now();
  m_preview->Stop();
  ASSERT_TRUE(WaitForEnd(3s));
  // After 400 ms about 2.6 s of the file are left at real-time pace, so an end within 2 s can only
  // come from the stop.
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, 2s);
  EXPECT_EQ(m_preview->State(), PreviewController::PlayState::Stopped);
  EXPECT_LT(m_factory->Recorded().size() / 2, std::size_t(kRate) * 2);  // far from the whole file
}

TEST_F(PreviewControllerTest, SetsTheItemsParametersAndChangesThemLive) {
  Make(1.0);
  Load(u"tone3.wav", 3);
  const core::SpeedValues speeds{12, -2, 5};
  const core::TimeStretchSettings settings{60, 20, 10};
  ASSERT_EQ(m_preview->Start(speeds, settings).Reason(), QString());
  // The same function that maps an item's speeds and settings supplies the expected values.
  // PreventClick is the one field the preview has to set on top of them.
  StretchParameters expected = StretchParametersFor(speeds, settings, kRate);
  expected.PreventClick = true;
  EXPECT_EQ(m_preview->Parameters(), expected);
  // The new speeds replace all three values: the rate goes back to 44100 because the third is now
  // 0. The time-stretch settings are not part of the call, so the sequence stays at 60 ms.
  m_preview->SetSpeeds({100, 0, 0});
  EXPECT_EQ(m_preview->Parameters().TempoPercent, 100);
  EXPECT_EQ(m_preview->Parameters().RateHz, kRate);
  EXPECT_EQ(m_preview->Parameters().SequenceMs, 60);
  ASSERT_TRUE(WaitForEnd());
  // Whatever was left when the change came is played twice as fast.
  EXPECT_LT(double(m_factory->Recorded().size()) / 2 / kRate, 3.0 / 1.12 / 1.05);
}

// Speech chosen while it plays takes speech's own windows and the speech engine, as a
// conversion would; music again gives the three settings back.
TEST_F(PreviewControllerTest, SpeechChosenLiveTakesTheSpeechWindows) {
  Make(1.0);
  Load(u"tone3.wav", 3);
  core::TimeStretchSettings settings{60, 20, 10};
  ASSERT_EQ(m_preview->Start({20, 0, 0}, settings).Reason(), QString());
  settings.Content = core::StretchContent::Speech;
  m_preview->SetTimeStretch(settings);
  EXPECT_TRUE(m_preview->Parameters().Speech);
  EXPECT_EQ(m_preview->Parameters().SequenceMs, kSpeechSequenceMs);
  EXPECT_EQ(m_preview->Parameters().OverlapMs, kSpeechOverlapMs);
  EXPECT_EQ(m_preview->Parameters().TempoPercent, 20);
  settings.Content = core::StretchContent::Music;
  m_preview->SetTimeStretch(settings);
  EXPECT_FALSE(m_preview->Parameters().Speech);
  EXPECT_EQ(m_preview->Parameters().SequenceMs, 60);
  // Stopping spares the test the rest of the file, which would take about 2.5 s at a tempo of +20
  // %.
  m_preview->Stop();
  ASSERT_TRUE(WaitForEnd());
}

// The longest run of quiet frames of channel 0, in seconds.
double LongestQuiet(const std::vector<std::int16_t>& interleaved, int channels) {
  std::size_t run = 0, longest = 0;
  for (std::size_t i = 0; i < interleaved.size(); i += std::size_t(channels)) {
    // One loud frame ends a run. A full-level 440 Hz tone moves so far between samples that it
    // stays under 100 for one frame at most as it crosses zero, so only real pauses build long
    // runs.
    run = std::abs(int(interleaved[i])) < 100 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // The division makes this seconds only for recordings at kRate. An empty recording gives 0.
  return double(longest) / kRate;
}

// The pauses are found while the first start plays and are there from the first block of the
// next: the three seconds of silence are heard as half a second; off again, as three.
TEST_F(PreviewControllerTest, ShortensPausesOnceTheyAreKnown) {
  Make(0);
  Load(u"paused.wav", 5);
  m_preview->SetPauseShortening(PauseSettings{0.5, -40});
  EXPECT_FALSE(m_preview->PausesKnown());
  ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
  ASSERT_TRUE(WaitWithEvents([&] {
    // Ticking by hand lets the controller notice the finished search at once, without waiting for
    // its own timer.
    m_preview->ProgressTick();
    return m_preview->PausesKnown();
  }));
  ASSERT_TRUE(WaitForEnd());

  struct Case { std::optional<PauseSettings> shortening; double pause; };
  for (const Case c : {Case{PauseSettings{0.5, -40}, 0.5}, Case{std::nullopt, 3.0}, Case{PauseSettings{1.0, -40}, 1.0}}) {
    m_ended = 0;
    m_preview->SetPauseShortening(c.shortening);
    // Settings the controller has no pauses for yet need one playback to find them, and that
    // playback is not measured. The start below gets a fresh recording, so nothing of this one is
    // counted.
    if (c.shortening && !m_preview->PausesKnown()) {
      ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
      ASSERT_TRUE(WaitWithEvents([&] {
        m_preview->ProgressTick();
        return m_preview->PausesKnown();
      }));
      ASSERT_TRUE(WaitForEnd());
      m_ended = 0;
    }
    ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
    ASSERT_TRUE(WaitForEnd());
    EXPECT_NEAR(LongestQuiet(m_factory->Recorded(), 2), c.pause, 0.02) << c.pause;
  }
}

// Found while it plays (held in the first tone until they are known), the cuts take over in
// stride: the pause ahead is heard short, and nothing of the tone is heard twice.
TEST_F(PreviewControllerTest, CutsFoundWhilePlayingTakeOverInStride) {
  // Make() has no option for a hold, so the factory is built here. The hold comes after 11025
  // frames, a quarter of a second into the first tone and well before the silence begins at one
  // second.
  m_factory = std::make_unique<RecordingFactory>(RecordingAudioOutput::Options{
      .PeriodFrames = 1024, .Pace = 0, .SkipSilence = true, .HoldAfterFrames = kRate / 4});
  m_preview = std::make_unique<PreviewController>(m_factory->Factory());
  QObject::connect(m_preview.get(), &PreviewController::Ended, [this] { ++m_ended; });
  Load(u"paused.wav", 5);
  m_preview->SetPauseShortening(PauseSettings{0.5, -40});
  ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
  // Last() is null until the controller has asked the factory for an output, so that is checked
  // before the hold.
  ASSERT_TRUE(WaitWithEvents([&] { return m_factory->Last() != nullptr && m_factory->Last()->IsHeld(); }));
  ASSERT_TRUE(WaitWithEvents([&] {
    m_preview->ProgressTick();
    return m_preview->PausesKnown();
  }));
  // The order matters: released before the pauses are known, the unpaced output could run through
  // the silence before there is a cut to apply.
  m_factory->Last()->ReleaseHold();
  ASSERT_TRUE(WaitForEnd());
  const std::vector<std::int16_t> heard = m_factory->Recorded();
  EXPECT_NEAR(LongestQuiet(heard, 2), 0.5, 0.02);
  // 2 s of tone and the half second of pause, each frame once.
  EXPECT_NEAR(double(heard.size()) / 2 / kRate, 2.5, 0.02);
}

TEST_F(PreviewControllerTest, VolumeChangesWhilePlayingAndIsKeptForTheNextStart) {
  Make(0);
  Load(u"tone1.wav", 0);
  m_preview->SetVolume(250);
  // Volumes above 100 are held at 100. The 25 set next applies from the first sample because the
  // duration is 0, so the peak is near 0.25 * 16384 = 4096.
  EXPECT_EQ(m_preview->Volume(), 100);
  m_preview->SetVolume(25);
  ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
  ASSERT_TRUE(WaitForEnd());
  EXPECT_NEAR(PeakOf(m_factory->Recorded()), 0.25 * 16384, 100);
}

TEST_F(PreviewControllerTest, StartsAtTheFilesOwnRateMappedAsTheConversionDoes) {
  Make(1.0);
  // A 22050 Hz item at -21 %: 22050 + Round(-4630.5), the half to even.
  m_preview->Load(Path(u"tone3.wav"), 22050, 3);
  ASSERT_EQ(m_preview->Start({20, -2, -21}, {40, 15, 10}).Reason(), QString());
  // -21 % of 22050 is -4630.5, which rounds to -4630 and leaves 17420; rounding away from zero
  // would give 17419. The base is the rate passed to Load(), not the 44100 the file was written
  // with.
  EXPECT_EQ(m_preview->Parameters().RateHz, 17420);
  EXPECT_EQ(m_preview->Speeds(), (core::SpeedValues{20, -2, -21}));
  // A live change of one value keeps the others.
  core::SpeedValues speeds = m_preview->Speeds();
  speeds.PitchShifting = 3;
  m_preview->SetSpeeds(speeds);
  EXPECT_EQ(m_preview->Parameters().TempoPercent, 20);
  EXPECT_EQ(m_preview->Parameters().PitchSemitones, 3);
  EXPECT_EQ(m_preview->Parameters().RateHz, 17420);
}

TEST_F(PreviewControllerTest, StopAndWaitForFadeReturnsOnceItIsSilent) {
  Make(1.0);
  Load(u"tone3.wav", 3);
  ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
  WaitWithEvents([] { return false; }, 300ms);
  m_preview->StopAndWaitForFade();
  // The fade is over when the call returns, yet Ended has not been sent: it needs the event loop,
  // which the wait below turns. The player is gone only after that.
  EXPECT_FALSE(m_preview->IsActive());
  EXPECT_EQ(m_ended, 0);  // the end detection still frees it, later
  ASSERT_TRUE(WaitForEnd(3s));
  EXPECT_EQ(m_preview->Player(), nullptr);
}

// A recording output whose device can be taken away while it plays.
class LosableOutput final : public AudioOutput {
 public:
  // The flag is shared because the controller owns the output once the factory has returned it,
  // and the test still has to flip it. Being atomic, it can be read from whichever thread asks.
  explicit LosableOutput(std::shared_ptr<std::atomic<bool>> lost) : m_lost(std::move(lost)) {}
  core::Result<void> Open(const OutputFormat& format, RenderCallback render) override {
    return m_recording.Open(format, std::move(render));
  }
  void Start() override { m_recording.Start(); }
  void Stop() override { m_recording.Stop(); }
  void Close() override { m_recording.Close(); }
  double BufferSeconds() const override { return m_recording.BufferSeconds(); }
  // This is the only answer that does not come from the recording, which goes on taking sound
  // after the flag is set. The controller can learn of the loss only by asking here.
  bool Lost() const override { return m_lost->load(); }

 private:
  RecordingAudioOutput m_recording{{.PeriodFrames = 1024, .Pace = 1.0, .SkipSilence = false}};
  std::shared_ptr<std::atomic<bool>> m_lost;
};

TEST_F(PreviewControllerTest, ADeviceThatGoesAwayEndsThePreviewAndSaysSo) {
  auto lost = std::make_shared<std::atomic<bool>>(false);
  m_preview = std::make_unique<PreviewController>([lost] { return std::make_unique<LosableOutput>(lost); });
  std::vector<std::string> events;
  // Both signals write into one list, so the comparison at the end checks their order as well as
  // their number: first the end, then the message.
  QObject::connect(m_preview.get(), &PreviewController::Ended, [&] { events.push_back("ended"); });
  QObject::connect(m_preview.get(), &PreviewController::DeviceLost,
                   [&](const QString& text) { events.push_back(text.toStdString()); });
  Load(u"tone3.wav", 3);
  ASSERT_EQ(m_preview->Start({}, {}).Reason(), QString());
  WaitWithEvents([] { return false; }, 300ms);
  ASSERT_TRUE(events.empty());
  lost->store(true);
  ASSERT_TRUE(WaitWithEvents([&] { return !events.empty(); }, 5s));
  // The wait above returns at the first event. This one lets the second arrive and would also
  // catch a repeated end or message.
  WaitWithEvents([] { return false; }, 250ms);  // nothing more comes
  const std::vector<std::string> expected{"ended", core::Message(core::MessageId::PlaybackDeviceLost).toStdString()};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(m_preview->State(), PreviewController::PlayState::Stopped);
  EXPECT_EQ(m_preview->Player(), nullptr);
}

TEST(PreviewPercent, TruncatesAndIsZeroWithoutADuration) {
  EXPECT_EQ(PreviewController::Percent(0, 225), 0u);
  // 112 of 225 is 49.78 %, which rounding would turn into 50.
  EXPECT_EQ(PreviewController::Percent(112, 225), 49u);
  EXPECT_EQ(PreviewController::Percent(225, 225), 100u);
  EXPECT_EQ(PreviewController::Percent(5, 0), 0u);
}

}  // namespace
}  // namespace vt::audio
