#include "audio/playback.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/recording_audio_output.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/audio/watched_output.h"

namespace vt::audio {
namespace {

using namespace vt::audio::testing;
using namespace std::chrono_literals;

// Polls until the condition holds; false after the timeout (a hang is a failure, not a stall).
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the deadline, so it is checked at least once and a change
  // during the last sleep still counts.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

class PlaybackTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    s_dir = new QTemporaryDir();
    ASSERT_TRUE(WriteTestWav(Path(u"tone2.wav"), 44100, 2, Sine(440, 2.0, 44100, 2)));
  }
  static void TearDownTestSuite() {
    delete s_dir;
    s_dir = nullptr;
  }
  static QString Path(QStringView name) { return s_dir->filePath(name.toString()); }

 protected:
  static std::unique_ptr<TempoStream> Stream(double tempo = 0) {
    auto opened = DecodingStream::Open(Path(u"tone2.wav"));
    if (!opened.Ok()) return nullptr;
    auto stream = TempoStream::Create(std::move(opened).Value());
    if (tempo != 0) Adjust(*stream, [&](StretchParameters& p) { p.TempoPercent = tempo; });
    return stream;
  }
  // What the stream delivers when pulled directly: what playback must play.
  static std::vector<std::int16_t> Expected(double tempo = 0) { return PullAll(*Stream(tempo)); }

  // A recording output behind a watch; the pointers stay valid while the playback owns them.
  std::unique_ptr<Playback> Start(std::unique_ptr<TempoStream> stream, RecordingAudioOutput::Options options) {
    auto output = std::make_unique<RecordingAudioOutput>(options);
    m_output = output.get();
    auto watched = std::make_unique<WatchedOutput>(std::move(output));
    m_watched = watched.get();
    auto created = Playback::Create(std::move(stream), std::move(watched));
    EXPECT_TRUE(created.Ok()) << created.Reason().toStdString();
    return std::move(created).Value();
  }
  static RecordingAudioOutput::Options Fast() { return {.PeriodFrames = 1024, .Pace = 0, .SkipSilence = true}; }
  // As fast, but the output waits once it has taken that many frames: a test that pauses there
  // pauses at that place, however late this thread gets a processor on a loaded machine.
  static RecordingAudioOutput::Options FastUntil(std::uint64_t frames) {
    RecordingAudioOutput::Options options = Fast();
    options.HoldAfterFrames = frames;
    return options;
  }
  // Pauses where the output waits, then lets the output go on: paused, it must take nothing.
  bool PauseAtTheHold(Playback& player) {
    if (!WaitUntil([&] { return m_output->IsHeld(); })) return false;
    player.Pause();
    m_output->ReleaseHold();
    return true;
  }

  RecordingAudioOutput* m_output = nullptr;
  WatchedOutput* m_watched = nullptr;
  static QTemporaryDir* s_dir;
};
QTemporaryDir* PlaybackTest::s_dir = nullptr;

TEST_F(PlaybackTest, PlaysExactlyWhatTheStreamDelivers) {
  auto player = Start(Stream(20), Fast());
  ASSERT_TRUE(player);
  // A new player counts as active before Play; only the end of the file or a stop makes it
  // inactive, which is what the waits below rely on.
  EXPECT_TRUE(player->IsActive());
  EXPECT_FALSE(player->IsPlaying());
  player->Play();
  EXPECT_TRUE(player->IsPlaying());
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }));
  EXPECT_EQ(m_output->Recorded(), Expected(20));
  EXPECT_NEAR(player->PositionSeconds(), 2.0, 0.05);
}

TEST_F(PlaybackTest, PauseHoldsAndResumeLosesNothing) {
  auto player = Start(Stream(), FastUntil(44100 / 2));
  ASSERT_TRUE(player);
  player->Play();
  ASSERT_TRUE(PauseAtTheHold(*player));
  const std::uint64_t held = player->FramesRendered();
  const std::uint64_t periods = m_watched->Periods();
  ASSERT_TRUE(WaitUntil([&] { return m_watched->AskedAgainOrStopped(periods, 8); }));
  EXPECT_EQ(player->FramesRendered(), held);
  EXPECT_TRUE(player->IsActive());
  EXPECT_FALSE(player->IsPlaying());
  // Paused, the position is that of the last heard frame, less the device's buffer.
  EXPECT_NEAR(player->PositionSeconds(), double(held) / 44100 - 1024.0 / 44100, 0.02);
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }));
  EXPECT_EQ(m_output->Recorded(), Expected());
}

TEST_F(PlaybackTest, PositionCountsSecondsOfTheFile) {
  auto player = Start(Stream(100), FastUntil(44100 / 2));  // double speed: each second heard is two of the file
  ASSERT_TRUE(player);
  player->Play();
  ASSERT_TRUE(PauseAtTheHold(*player));
  // One device period counts as rendered but not yet heard. With exactly 22050 frames rendered
  // this is 0.5 - 0.023 = 0.477 s heard, or about 0.954 s of the file.
  const double heard = double(player->FramesRendered()) / 44100 - 1024.0 / 44100;
  EXPECT_NEAR(player->PositionSeconds(), 2 * heard, 0.05);
  EXPECT_DOUBLE_EQ(player->LengthSeconds(), 2.0);
}

TEST_F(PlaybackTest, VolumeScalesTheSamples) {
  auto player = Start(Stream(), Fast());
  ASSERT_TRUE(player);
  player->SetVolume(0.5);
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }));
  const auto got = m_output->Recorded();
  const auto full = Expected();
  ASSERT_EQ(got.size(), full.size());
  // The samples are interleaved, so an odd step checks both channels in turn. The tolerance of 1
  // allows for rounding to whole samples.
  for (std::size_t i = 0; i < got.size(); i += 101) EXPECT_NEAR(got[i], full[i] * 0.5, 1.0) << i;
  EXPECT_NEAR(player->Volume(), 0.5, 1e-6);
}

TEST_F(PlaybackTest, FadeInRisesFromSilence) {
  auto player = Start(Stream(), Fast());
  ASSERT_TRUE(player);
  // The slide starts from the current volume, so it has to be set to zero first.
  player->SetVolume(0);
  player->SlideVolume(1.0, 100);
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }));
  const auto got = m_output->Recorded();
  const auto full = Expected();
  ASSERT_EQ(got.size(), full.size());
  // Gain at frame f of the 4410-frame slide is f / 4410.
  for (std::size_t f = 441; f < 4410; f += 441) {
    // Near a zero crossing the quotient below would be mostly rounding error, or a division by
    // zero.
    if (std::abs(full[f * 2]) < 2000) continue;
    EXPECT_NEAR(double(got[f * 2]) / full[f * 2], double(f) / 4410, 0.01) << f;
  }
  // Frame 5000 lies past the 4410-frame slide, so full gain must leave the sample exactly as it
  // was.
  EXPECT_EQ(got[5000 * 2], full[5000 * 2]);
}

TEST_F(PlaybackTest, SlideToMinusOneFadesOutThenStops) {
  auto player = Start(Stream(), {.PeriodFrames = 256, .Pace = 1.0, .SkipSilence = true});
  ASSERT_TRUE(player);
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return player->FramesRendered() > 44100 / 5; }));
  player->SlideVolume(-1, 100);
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }, 2s));
  const std::uint64_t atStop = player->FramesRendered();
  const std::uint64_t periods = m_watched->Periods();
  // The output runs on to play out its buffer: a few more periods, none of them from the ring.
  ASSERT_TRUE(WaitUntil([&] { return m_watched->AskedAgainOrStopped(periods, 4); }));
  EXPECT_LE(player->FramesRendered(), atStop + 256);
  const auto got = m_output->Recorded();
  const std::size_t frames = got.size() / 2;
  ASSERT_GT(frames, 4410u);
  EXPECT_LT(frames, 44100u);  // well before the end of the file
  auto peakOf = [&](std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t f = from; f < to; ++f) peak = std::max(peak, std::abs(int(got[f * 2])));
    return peak;
  };
  const int before = peakOf(frames - 4410 - 2000, frames - 4410);
  const int last = peakOf(frames - 200, frames);
  EXPECT_GT(before, 15000);
  EXPECT_LT(last, before / 10) << "the end of the fade is near silence";
}

TEST_F(PlaybackTest, ManyVolumeChangesWhilePausedEndAtTheLastOne) {
  auto player = Start(Stream(), FastUntil(44100 / 4));
  ASSERT_TRUE(player);
  player->Play();
  ASSERT_TRUE(PauseAtTheHold(*player));
  const std::size_t before = m_output->Recorded().size();
  // The remainder is taken first, so the values run from 0.00 to 0.99 five times and end at 0.
  for (int i = 0; i <= 500; ++i) player->SetVolume(i % 100 / 100.0);  // a dragged slider
  player->SetVolume(0.25);
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }));
  const auto got = m_output->Recorded();
  const auto full = Expected();
  ASSERT_EQ(got.size(), full.size());
  // Starting at the first sample after the pause shows that none of the earlier volumes is heard
  // on resuming.
  for (std::size_t i = before; i < got.size(); i += 97) EXPECT_NEAR(got[i], full[i] * 0.25, 1.0) << i;
}

TEST_F(PlaybackTest, AVolumeChangeDuringTheFadeOutDoesNotUndoTheStop) {
  auto player = Start(Stream(), {.PeriodFrames = 256, .Pace = 1.0, .SkipSilence = true});
  ASSERT_TRUE(player);
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return player->FramesRendered() > 44100 / 10; }));
  player->SlideVolume(-1, 100);
  player->SetVolume(1.0);
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }, 2s));
  // The file has 88200 frames, so ending below half of that means the fade stopped it, not the end
  // of the file.
  EXPECT_LT(m_output->Recorded().size() / 2, std::size_t(44100));
}

TEST_F(PlaybackTest, SeekWhilePausedContinuesFromThere) {
  auto player = Start(Stream(), FastUntil(44100 / 4));
  ASSERT_TRUE(player);
  player->Play();
  ASSERT_TRUE(PauseAtTheHold(*player));
  const std::size_t before = m_output->Recorded().size() / 2;
  player->Seek(1.5);
  // The new position is reported at once, before any frame from there has been played.
  EXPECT_DOUBLE_EQ(player->PositionSeconds(), 1.5);
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }));
  const std::size_t after = m_output->Recorded().size() / 2 - before;
  EXPECT_NEAR(double(after) / 44100, 0.5, 0.01);
}

TEST_F(PlaybackTest, LiveTempoChangeActsWithinABlockOrTwo) {
  auto player = Start(Stream(), FastUntil(44100));
  ASSERT_TRUE(player);
  player->Play();
  ASSERT_TRUE(PauseAtTheHold(*player));
  // With the hold at 44100 frames this is about 1.0 s, which leaves 1.0 s of the file to play in
  // 0.5 s: a total near 1.5 s.
  const double heard = double(player->FramesRendered()) / 44100;
  Adjust(*player, [&](StretchParameters& p) { p.TempoPercent = 100; });
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }));
  const double total = double(m_output->Recorded().size()) / 2 / 44100;
  // The rest of the file at double speed, except what was already on its way at the old one.
  const double rest = 2.0 - heard;
  EXPECT_GE(total, heard + rest / 2 - 0.01);
  EXPECT_LE(total, heard + rest / 2 + 0.1);
}

TEST_F(PlaybackTest, LivePitchChangeIsHeardWithinTheLatencyBudget) {
  // Counted in frames, not clock time: what is already queued when the change comes.
  auto player = Start(Stream(), FastUntil(44100 / 2));
  ASSERT_TRUE(player);
  player->Play();
  ASSERT_TRUE(PauseAtTheHold(*player));
  const std::size_t atChange = m_output->Recorded().size() / 2;
  Adjust(*player, [&](StretchParameters& p) { p.PitchSemitones = 12; });
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return !player->IsActive(); }));
  const std::vector<float> left = Channel(m_output->Recorded(), 2, 0);
  std::size_t heard = 0;
  for (std::size_t f = atChange; f + 512 < left.size(); f += 64) {
    std::vector<float> window(left.begin() + std::ptrdiff_t(f), left.begin() + std::ptrdiff_t(f + 512));
    const double hz = DominantFrequencyOfWindow(window, 44100);
    // 660 Hz is midway between the old 440 and the new 880, so this finds the first window where
    // the octave dominates, to within a hop of 64 frames.
    if (hz > 660) {
      heard = f;
      break;
    }
  }
  ASSERT_GT(heard, 0u) << "the octave never came";
  const double delay = double(heard - atChange) / 44100 + 1024.0 / 44100;  // plus the device's buffer
  EXPECT_LT(delay, 0.150);
}

TEST_F(PlaybackTest, StopEndsAtOnce) {
  auto player = Start(Stream(), {.PeriodFrames = 512, .Pace = 1.0, .SkipSilence = true});
  ASSERT_TRUE(player);
  player->Play();
  ASSERT_TRUE(WaitUntil([&] { return player->FramesRendered() > 0; }));
  player->Stop();
  // Checked without waiting: Stop must have taken effect by the time it returns, unlike a slide to
  // -1.
  EXPECT_FALSE(player->IsActive());
  EXPECT_FALSE(player->IsPlaying());
  player->Play();  // a stopped playback stays stopped
  EXPECT_FALSE(player->IsPlaying());
}

// The SDL output itself, on drivers that need no sound hardware.
class SdlPlaybackTest : public PlaybackTest {
 protected:
  void SetEnv(const char* name, const QByteArray& value) {
    // The flag is kept because qgetenv returns an empty array both for an unset variable and for
    // an empty one. Only the pointer to the name is stored, so pass string literals.
    m_saved.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value);
  }
  // Runs even when an assertion ended the test early, so a driver choice doesn't leak into later
  // tests.
  void TearDown() override {
    for (const auto& [name, value, had] : m_saved) {
      if (had) {
        qputenv(name, value);
      } else {
        qunsetenv(name);
      }
    }
  }
  std::vector<std::tuple<const char*, QByteArray, bool>> m_saved;
};

TEST_F(SdlPlaybackTest, PlaysToTheEndOnTheDiskDriver) {
  const QString file = Path(u"sdl_out.raw");
  SetEnv("SDL_AUDIODRIVER", "disk");
  SetEnv("SDL_DISKAUDIOFILE", QFile::encodeName(file));
  SetEnv("SDL_DISKAUDIODELAY", "0");  // no need to wait in real time
  auto created = Playback::Create(Stream(), CreateSdlAudioOutput());
  ASSERT_TRUE(created.Ok()) << created.Reason().toStdString();
  created.Value()->Play();
  ASSERT_TRUE(WaitUntil([&] { return !created.Value()->IsActive(); }));
  created.Value().reset();
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  const auto expected = Expected();
  ASSERT_GE(bytes.size(), qsizetype(expected.size() * 2));
  // Underruns may put silence in between; the audio itself arrives whole and in order.
  std::vector<std::int16_t> played(std::size_t(bytes.size()) / 2);
  std::memcpy(played.data(), bytes.constData(), played.size() * 2);
  auto withoutZeros = [](std::vector<std::int16_t> v) {
    std::erase(v, std::int16_t(0));
    return v;
  };
  EXPECT_EQ(withoutZeros(played), withoutZeros(expected));
}

TEST_F(SdlPlaybackTest, FailsCleanlyWithoutADevice) {
  SetEnv("SDL_AUDIODRIVER", "no-such-driver");
  auto created = Playback::Create(Stream(), CreateSdlAudioOutput());
  EXPECT_FALSE(created.Ok());
  EXPECT_FALSE(created.Reason().isEmpty());
}

}  // namespace
}  // namespace vt::audio
