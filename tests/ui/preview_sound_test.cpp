// The preview played for real through SDL: into a private PulseAudio null sink recorded from
// its monitor or, where that server cannot start, SDL's disk driver; each test prints which.
// Times are taken where they do not depend on how busy the machine is: in the recording.
#include <QApplication>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "audio/playback.h"
#include "core/message_table.h"
#include "tests/support/beat_synth.h"
#include "tests/ui/preview_chirp.h"
#include "tests/ui/sound_panel_fixture.h"

namespace vt::ui::testing {
namespace {

using namespace std::chrono_literals;
using test::SoundClock;
using test::SoundRoute;

class PreviewSoundTest : public SoundPanelFixture {
 protected:

  QPushButton* PlayButton() const { return Child<QPushButton>("btPlayPause"); }
  // Plays the selected file and waits until the tone has been heard steadily for a while.
  void PlayAndSettle() {
    ASSERT_TRUE(m_route->StartCapture());
    PlayButton()->click();
    ASSERT_EQ(Preview().PlayButtonState(), PreviewPanel::ButtonState::Playing) << Messages();
    ASSERT_TRUE(WaitFor([&] { return HeardFrames() > std::uint64_t(m_route->Rate()) / 2; }, 20000));
  }
  // Frames since the recording began that carried sound.
  std::uint64_t HeardFrames() const {
    const auto pcm = m_route->Captured();
    std::uint64_t loud = 0;
    for (std::size_t i = 0; i < pcm.size(); i += std::size_t(m_route->ChannelCount())) loud += std::abs(pcm[i]) > 2000;
    return loud;
  }
  // Keeps the event loop turning, as the window's does, for a while.
  static void Run(std::chrono::milliseconds ms) { QTest::qWait(int(ms.count())); }
  std::string Messages() const {
    std::string all;
    for (const auto& m : m_messages.Messages) all += m.Text.toStdString() + "\n";
    return all;
  }
  std::uint64_t Ms(double ms) const { return std::uint64_t(ms * m_route->Rate() / 1000.0); }
  double MsOf(std::uint64_t frames) const { return double(frames) * 1000.0 / m_route->Rate(); }

  // Channel 0 of the recording.
  static std::vector<double> Left(const std::vector<std::int16_t>& pcm) {
    std::vector<double> x(pcm.size() / 2);
    for (std::size_t f = 0; f < x.size(); ++f) x[f] = pcm[f * 2];
    return x;
  }
  // Whether frame f lies in or next to a run of digital silence (4 frames or more): where the
  // output had nothing ready on a busy machine, or where the preview itself is silent.
  static bool NearSilence(const std::vector<double>& x, std::size_t f) {
    const std::size_t from = f >= 4 ? f - 4 : 0;
    std::size_t run = 0;
    for (std::size_t i = from; i < std::min(x.size(), f + 5); ++i) {
      run = x[i] == 0 ? run + 1 : 0;
      if (run >= 4) return true;
    }
    return false;
  }
  // The steps in [from, to) steeper than `limit`, away from digital silence, and the largest.
  static std::pair<int, double> Steps(const std::vector<double>& x, std::size_t from, std::size_t to, double limit) {
    int steep = 0;
    double largest = 0;
    for (std::size_t f = std::max<std::size_t>(from, 1); f < std::min(to, x.size()); ++f) {
      const double step = std::abs(x[f] - x[f - 1]);
      if (step <= limit / 2 || NearSilence(x, f)) continue;
      largest = std::max(largest, step);
      steep += step > limit;
    }
    return {steep, largest};
  }
  // The longest stretch of [from, to), in ms, whose 1 ms peaks stay under `level`.
  double LongestQuietMs(const std::vector<double>& x, std::size_t from, std::size_t to, double level) const {
    const std::size_t window = Ms(1);
    std::size_t run = 0;
    std::size_t longest = 0;
    for (std::size_t f = from; f + window <= std::min(to, x.size()); f += window) {
      double peak = 0;
      for (std::size_t i = f; i < f + window; ++i) peak = std::max(peak, std::abs(x[i]));
      run = peak < level ? run + window : 0;
      longest = std::max(longest, run);
    }
    return MsOf(longest);
  }
  // The steepest step of a half-scale tone of hz: what the signal itself does.
  double OwnStep(double hz) const { return 16383.0 * 2 * M_PI * hz / m_route->Rate(); }
};

TEST_F(PreviewSoundTest, TheRateSliderAnOctaveUpRecordsAtTwiceTheFrequency) {
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 4.0));
  Slider("trbPlaybackRate")->setValue(75);  // +100 %: tempo and pitch twice
  PlayAndSettle();
  Run(600ms);
  const auto pcm = m_route->Captured();
  const std::uint64_t end = pcm.size() / 2;
  EXPECT_NEAR(test::ToneFrequency(pcm, 2, m_route->Rate(), end - Ms(500), Ms(450)), 880, 880 * 0.01);
}

TEST_F(PreviewSoundTest, ThePitchSliderAtItsTopRecordsTenSemitonesUp) {
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 4.0));
  Slider("trbPitchShifting")->setValue(40);  // +10 st, the slider's top
  PlayAndSettle();
  Run(600ms);
  const auto pcm = m_route->Captured();
  const std::uint64_t end = pcm.size() / 2;
  const double expected = 440 * std::pow(2.0, 10.0 / 12.0);  // 784 Hz
  EXPECT_NEAR(test::ToneFrequency(pcm, 2, m_route->Rate(), end - Ms(500), Ms(450)), expected, expected * 0.01);
}

TEST_F(PreviewSoundTest, APitchChangeIsHeardWithin150Milliseconds) {
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 8.0));
  PlayAndSettle();
  // Three changes, up and down; the median is what a user hears, one stall of a busy machine
  // does not decide it.
  std::vector<double> delays;
  for (int i = 0; i < 3; ++i) {
    const bool up = i % 2 == 0;
    Run(400ms);
    const SoundClock::time_point moved = SoundClock::now();
    Slider("trbPitchShifting")->setValue(up ? 40 : 20);
    Run(500ms);
    const auto pcm = m_route->Captured();
    const std::uint64_t from = m_route->FrameAt(moved);
    const auto changed = test::FindToneChange(pcm, 2, m_route->Rate(), from > Ms(5) ? from - Ms(5) : 0, 612, up);
    ASSERT_TRUE(changed) << "the change was never heard";
    const auto heard = m_route->TimeOfFrame(*changed);
    ASSERT_TRUE(heard);
    delays.push_back(std::chrono::duration<double, std::milli>(*heard - moved).count());
    std::printf("pitch change %d heard after %.1f ms\n", i, delays.back());
  }
  std::sort(delays.begin(), delays.end());
  EXPECT_LT(delays[1], 150);
}

TEST_F(PreviewSoundTest, PauseSilencesAndResumeGoesOnFromThePausePoint) {
  // Tempo and pitch at 0: the recording is the file itself, so its place in the file shows.
  const QString path = m_dir.filePath(QStringLiteral("chirp.wav"));
  const int rate = 44100;
  std::vector<std::int16_t> chirp(std::size_t(rate) * 6 * 2);
  for (std::size_t f = 0; f < chirp.size() / 2; ++f) chirp[f * 2] = chirp[f * 2 + 1] = ChirpSample(double(f) / rate);
  ASSERT_TRUE(audio::testing::WriteTestWav(path, rate, 2, chirp));
  m_list.AddItemsToFileList({path});
  SelectOnly(m_list.Count() - 1);
  PlayAndSettle();
  Run(800ms);
  PlayButton()->click();  // pause
  ASSERT_EQ(Preview().PlayButtonState(), PreviewPanel::ButtonState::Paused);
  Run(300ms);
  const std::uint64_t pausedAt = m_route->FramesCaptured();
  Run(400ms);
  const auto silent = m_route->Captured();
  EXPECT_LT(test::Rms(silent, 2, pausedAt, Ms(350)), 30) << "the pause is not silent";
  PlayButton()->click();  // resume
  Run(600ms);
  const auto pcm = m_route->Captured();
  const auto points = MeasurePauseAndResume(pcm, 2, rate, pausedAt);
  ASSERT_TRUE(points) << "nothing after resume";
  std::printf("paused at %.3f s of the file, resumed at %.3f s\n", points->PausedAt, points->ResumedAt);
  EXPECT_NEAR(points->ResumedAt - points->PausedAt, 0, 0.05);
}

// The reading of the recording above, on recordings made up of the chirp's pieces: the place
// must come out right across what a loaded machine does to the sound (gaps where the device
// was not fed, a lost scrap), and a resume from elsewhere must show.
TEST(PauseAndResumeReading, TellsThePlacesInTheFileAcrossDropoutsAndShowsAJump) {
  constexpr int rate = 44100;
  // Seconds From..To of the file played, or (From < 0) To seconds of silence.
  struct Piece {
    double From;
    double To;
  };
  const auto gap = [](double seconds) { return Piece{-1, seconds}; };
  const Piece pause = gap(0.7);
  struct Case {
    const char* Name;
    std::vector<Piece> Pieces;
    double Paused;
    double Resumed;
  };
  const std::vector<Case> cases = {
      {"steady", {{0.2, 1.43}, pause, {1.43, 2.1}}, 1.43, 1.43},
      // The ring's 40 ms played, then the device not fed for 4.5 ms: one window over it read 1.01 s.
      {"a gap 40 ms after the resume", {{0.2, 1.43}, pause, {1.43, 1.47}, gap(0.0045), {1.47, 2.1}}, 1.43, 1.43},
      {"two gaps of 8 ms after the resume",
       {{0.2, 1.43}, pause, {1.43, 1.445}, gap(0.008), {1.445, 1.46}, gap(0.008), {1.46, 2.1}},
       1.43,
       1.43},
      {"a gap of 46 ms right before the pause", {{0.2, 1.36}, gap(0.046), {1.36, 1.38}, pause, {1.38, 2.1}}, 1.38, 1.38},
      {"a scrap of 32 frames lost", {{0.2, 1.43}, pause, {1.43, 1.46}, {1.46 + 32.0 / rate, 2.1}}, 1.43, 1.43},
      {"a resume from the whole second", {{0.2, 1.43}, pause, {1.0, 1.7}}, 1.43, 1.0},
  };
  for (const Case& c : cases) {
    std::vector<std::int16_t> pcm;
    std::uint64_t pausedAt = 0;
    for (const Piece& p : c.Pieces) {
      if (p.From < 0) {
        if (p.To == pause.To) pausedAt = pcm.size() / 2 + std::uint64_t(0.3 * rate);  // as the sound test takes it
        pcm.resize(pcm.size() + std::size_t(std::lround(p.To * rate)) * 2, 0);
        continue;
      }
      for (long f = 0; f < std::lround((p.To - p.From) * rate); ++f) {
        const std::int16_t v = ChirpSample(p.From + double(f) / rate);
        pcm.push_back(v);
        pcm.push_back(v);
      }
    }
    const auto points = MeasurePauseAndResume(pcm, 2, rate, pausedAt);
    ASSERT_TRUE(points) << c.Name;
    EXPECT_NEAR(points->PausedAt, c.Paused, 0.005) << c.Name;
    EXPECT_NEAR(points->ResumedAt, c.Resumed, 0.005) << c.Name;
  }
}

TEST_F(PreviewSoundTest, DraggingThePitchSliderNeverMutesNorSteps) {
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 8.0));
  PlayAndSettle();
  Run(400ms);
  // A drag of a dozen steps of half a semitone, one every 50 ms: from 0 to +6 st.
  const SoundClock::time_point first = SoundClock::now();
  for (int value = 21; value <= 32; ++value) {
    Slider("trbPitchShifting")->setValue(value);
    Run(50ms);
  }
  Run(400ms);
  const auto pcm = m_route->Captured();
  const std::vector<double> x = Left(pcm);
  const std::size_t from = std::size_t(m_route->FrameAt(first));
  const std::size_t to = x.size() - Ms(50);
  ASSERT_GT(to, from + Ms(600));
  const double steady = test::SteadyLevel(pcm, 2, m_route->Rate(), from - Ms(300), Ms(300));
  // Dips: 2 ms windows far below the tone's level that are not a busy machine's silence.
  int dips = 0;
  bool inDip = false;
  for (std::size_t f = from; f + Ms(2) < to; f += Ms(1)) {
    bool silent = false;
    for (std::size_t i = f; i < f + Ms(2) && !silent; i += 2) silent = NearSilence(x, i);
    const bool low = !silent && test::Rms(pcm, 2, f, Ms(2)) < 0.3 * steady;
    dips += low && !inDip;
    inDip = low;
  }
  const double own = OwnStep(440 * std::exp2(6.0 / 12));
  const auto [steep, largest] = Steps(x, from, to, 1.5 * own);
  std::printf("[ figures  ] 12 slider steps: %d dips below 30%% of the level; largest step %.2f of the tone's own, %d "
              "steeper than 1.5\n",
              dips, largest / own, steep);
  EXPECT_EQ(dips, 0);
  // One scrap the sound server drops on a busy machine may show as a step; a fault shows at every change.
  EXPECT_LE(steep, 1);
}

TEST_F(PreviewSoundTest, PauseAndResumeFadeOverAboutTenMilliseconds) {
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 10.0));
  PlayAndSettle();
  for (int i = 0; i < 3; ++i) {
    Run(400ms);
    PlayButton()->click();  // pause
    ASSERT_EQ(Preview().PlayButtonState(), PreviewPanel::ButtonState::Paused);
    Run(300ms);
    PlayButton()->click();  // resume
  }
  Run(400ms);
  const auto pcm = m_route->Captured();
  const std::vector<double> x = Left(pcm);
  const double own = OwnStep(440);
  // Each pause: a silence of 150 ms or more, the fade before it and after it.
  std::vector<double> fadesOut;
  std::vector<double> fadesIn;
  int steepEdges = 0;
  const auto peakAt = [&](std::size_t f) {
    double peak = 0;
    for (std::size_t i = f; i < std::min(x.size(), f + Ms(1)); ++i) peak = std::max(peak, std::abs(x[i]));
    return peak;
  };
  for (std::size_t f = Ms(100); f < x.size();) {
    std::size_t end = f;
    while (end < x.size() && std::abs(x[end]) <= 2) ++end;
    if (end - f < Ms(150) || end == x.size()) {
      f = end + 1;
      continue;
    }
    // Back from the silence to where the tone was at 90 % of its height; on from it likewise.
    std::size_t out = f;
    while (out > Ms(40) && peakAt(out - Ms(1)) < 0.9 * 16383 && f - out < Ms(40)) out -= Ms(1);
    std::size_t in = end;
    while (in + Ms(1) < x.size() && peakAt(in) < 0.9 * 16383 && in - end < Ms(40)) in += Ms(1);
    fadesOut.push_back(MsOf(f - out));
    fadesIn.push_back(MsOf(in - end));
    // The steps into the silence and out of it (which Steps leaves out), and those around them.
    steepEdges += std::abs(x[f - 1]) > 1.5 * own || Steps(x, f - Ms(30), f, 1.5 * own).first > 0;
    steepEdges += std::abs(x[end]) > 1.5 * own || Steps(x, end, end + Ms(30), 1.5 * own).first > 0;
    f = end;
  }
  ASSERT_EQ(fadesOut.size(), 3u) << "the three pauses were not found";
  for (std::size_t i = 0; i < fadesOut.size(); ++i) {
    std::printf("[ figures  ] pause %zu: faded out in %.0f ms, back in %.0f ms\n", i, fadesOut[i], fadesIn[i]);
  }
  std::printf("[ figures  ] %d of the six edges step\n", steepEdges);
  std::sort(fadesOut.begin(), fadesOut.end());
  std::sort(fadesIn.begin(), fadesIn.end());
  // The middle one: a busy machine's gap in one fade does not decide it.
  EXPECT_GE(fadesOut[1], 5);
  EXPECT_LE(fadesOut[1], 25);
  EXPECT_GE(fadesIn[1], 5);
  EXPECT_LE(fadesIn[1], 25);
  EXPECT_LE(steepEdges, 1) << "pause or resume cut in with a step";
}

TEST_F(PreviewSoundTest, ASeekWhilePlayingCrossFadesWithoutAGapOrAStep) {
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 20.0));
  PlayAndSettle();
  std::vector<SoundClock::time_point> seeks;
  for (int i = 0; i < 5; ++i) {
    Run(400ms);
    seeks.push_back(SoundClock::now());
    Preview().SeekTo(2.3 + 3 * i);
  }
  Run(400ms);
  const auto pcm = m_route->Captured();
  const std::vector<double> x = Left(pcm);
  const double own = OwnStep(440);
  int clean = 0;
  for (std::size_t i = 0; i < seeks.size(); ++i) {
    const std::size_t at = std::size_t(m_route->FrameAt(seeks[i]));
    const double quiet = LongestQuietMs(x, at, at + Ms(250), 0.2 * 16383);
    const auto [steep, largest] = Steps(x, at, at + Ms(250), 1.5 * own);
    std::printf("[ figures  ] seek %zu: longest quiet %.0f ms, largest step %.2f of the tone's own\n", i, quiet,
                largest / own);
    clean += quiet < 5 && steep == 0;
  }
  // A busy machine's gap may spoil one.
  EXPECT_GE(clean, 4);
  EXPECT_NEAR(Preview().PositionSeconds(), 2.3 + 12 + 0.4, 0.3);
}

TEST_F(PreviewSoundTest, StopFadesOutInAboutATenthOfASecond) {
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 6.0));
  PlayAndSettle();
  Run(500ms);
  const SoundClock::time_point clicked = SoundClock::now();
  Child<QPushButton>("btStop")->click();
  ASSERT_TRUE(WaitFor([&] { return Preview().PlayButtonState() == PreviewPanel::ButtonState::Stopped; }));
  Run(200ms);
  const auto pcm = m_route->Captured();
  const std::uint64_t from = m_route->FrameAt(clicked);
  // Channel 0 from the click on, without the gaps of a loaded machine (runs of silence after
  // which the tone comes back): the fade is measured in what was played, not in the waits.
  std::vector<std::int16_t> played;
  std::vector<std::uint64_t> original;  // the captured frame of each played one
  std::vector<std::uint64_t> quiet;
  int gaps = 0;
  for (std::uint64_t f = from; f < pcm.size() / 2; ++f) {
    if (std::abs(int(pcm[f * 2])) <= 64) {
      quiet.push_back(f);
      continue;
    }
    if (quiet.size() >= Ms(2)) {
      ++gaps;  // far longer than a zero crossing of the tone: a gap
    } else {
      for (std::uint64_t q : quiet) played.push_back(pcm[q * 2]), original.push_back(q);
    }
    quiet.clear();
    played.push_back(pcm[f * 2]);
    original.push_back(f);
  }
  for (std::uint64_t q : quiet) played.push_back(pcm[q * 2]), original.push_back(q);  // the final silence
  // Level in 5 ms steps: where it is gone for good, and where the fall that ends there began.
  const double full = test::SteadyLevel(pcm, 2, m_route->Rate(), from - Ms(100), Ms(100));
  std::vector<double> levels;
  for (std::uint64_t f = 0; f + Ms(5) < played.size(); f += Ms(5)) levels.push_back(test::Rms(played, 1, f, Ms(5)));
  std::size_t goneStep = levels.size();
  while (goneStep > 0 && levels[goneStep - 1] < 30) --goneStep;
  ASSERT_LT(goneStep, levels.size()) << "never silent";
  ASSERT_GT(goneStep, 0u) << "silent from the click on";
  std::size_t fallingStep = goneStep;
  while (fallingStep > 0 && levels[fallingStep - 1] < full * 0.9) --fallingStep;
  const double fadeMs = double((goneStep - fallingStep) * Ms(5)) * 1000 / m_route->Rate();
  const std::uint64_t gone = original[goneStep * Ms(5)];
  const auto silentAt = m_route->TimeOfFrame(gone);
  ASSERT_TRUE(silentAt);
  const double sinceClickMs = std::chrono::duration<double, std::milli>(*silentAt - clicked).count();
  std::printf("fade %.1f ms long, silent %.1f ms after the click, %d gaps left out\n", fadeMs, sinceClickMs, gaps);
  EXPECT_GT(fadeMs, 50);
  EXPECT_LT(fadeMs, 150);
  EXPECT_LT(sinceClickMs, 350);
}

TEST_F(PreviewSoundTest, TheVolumeSliderAtHalfHalvesTheAmplitude) {
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 6.0));
  PlayAndSettle();
  Run(400ms);
  // The steady level, not a plain mean: a gap of the loaded machine in one window would
  // otherwise change the ratio.
  std::uint64_t mark = m_route->FramesCaptured();
  const double full = test::SteadyLevel(m_route->Captured(), 2, m_route->Rate(), mark - Ms(300), Ms(300));
  Slider("trbVolume")->setValue(50);
  EXPECT_EQ(Text("laVolume"), QStringLiteral("Volume: 50%"));
  Run(500ms);
  mark = m_route->FramesCaptured();
  const double half = test::SteadyLevel(m_route->Captured(), 2, m_route->Rate(), mark - Ms(300), Ms(300));
  std::printf("level at 100%%: %.1f, at 50%%: %.1f (%.2f dB)\n", full, half, 20 * std::log10(half / full));
  EXPECT_NEAR(half / full, 0.5, 0.03);
}

TEST_F(PreviewSoundTest, ASoundServerThatGoesAwayStopsThePreviewWithAMessage) {
  if (m_route->Which() != SoundRoute::Kind::PulseNullSink) GTEST_SKIP() << "needs the null sink's server";
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 20.0));
  PlayAndSettle();
  m_route->KillServer();
  ASSERT_TRUE(WaitFor([&] { return Preview().PlayButtonState() == PreviewPanel::ButtonState::Stopped; }, 20000))
      << "the preview hangs on a device that is gone";
  ASSERT_EQ(m_messages.Messages.size(), 1u);
  EXPECT_EQ(m_messages.Messages[0].Text, core::Message(core::MessageId::PlaybackDeviceLost));
  EXPECT_EQ(Preview().Player(), nullptr);
}

TEST_F(PreviewSoundTest, ADeletedFileGivesTheErrorWithItsPath) {
  SelectOnly(AddTone(QStringLiteral("gone.wav"), 2.0));
  const QString path = m_list.Item(0).FilePath;
  ASSERT_TRUE(QFile::remove(path));
  PlayButton()->click();
  ASSERT_EQ(m_messages.Messages.size(), 1u);
  EXPECT_EQ(m_messages.Messages[0].Text,
            QStringLiteral("Cannot start playback. Probably the file is already deleted:\n") + path);
  EXPECT_EQ(Preview().PlayButtonState(), PreviewPanel::ButtonState::Stopped);
}


// The speed keys heard: Ctrl+Up raises the tone a semitone, = plays clicks 5 % closer together.
class SpeedKeysSoundTest : public PreviewSoundTest {
 protected:
  // A key pressed on the focused tempo slider, as the user does on the speed tab.
  void PressOnTheTab(Qt::Key key, Qt::KeyboardModifiers mods) {
    m_panel->AddKeyScope(m_panel.get());
    m_panel->show();
    QApplication::setActiveWindow(m_panel.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_panel.get()));
    QSlider* tempo = Slider("trbTempoScaling");
    tempo->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == tempo; }, 2000));
    QTest::keyClick(tempo, key, mods);
  }
  // The median spacing of the clicks in the recording's frames [from, to), in seconds: a click
  // begins where the sound rises above a third of the loudest after 100 ms below it.
  double ClickSpacing(const std::vector<std::int16_t>& pcm, std::uint64_t from, std::uint64_t to) const {
    const std::vector<double> x = Left(pcm);
    double loudest = 0;
    for (std::uint64_t f = from; f < to && f < x.size(); ++f) loudest = std::max(loudest, std::abs(x[f]));
    std::vector<double> onsets;
    std::uint64_t quiet = Ms(100);
    for (std::uint64_t f = from; f < to && f < x.size(); ++f) {
      if (std::abs(x[f]) > loudest / 3) {
        if (quiet >= Ms(100)) onsets.push_back(double(f) / m_route->Rate());
        quiet = 0;
      } else {
        ++quiet;
      }
    }
    std::vector<double> gaps;
    for (std::size_t i = 1; i < onsets.size(); ++i) gaps.push_back(onsets[i] - onsets[i - 1]);
    if (gaps.empty()) return 0;
    std::sort(gaps.begin(), gaps.end());
    return gaps[gaps.size() / 2];
  }
};

TEST_F(SpeedKeysSoundTest, CtrlUpRaisesTheToneASemitone) {
  SelectOnly(AddTone(QStringLiteral("a440.wav"), 6.0));
  PlayAndSettle();
  Run(300ms);
  PressOnTheTab(Qt::Key_Up, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(m_list.Item(0).PitchShifting, 1);
  Run(700ms);
  const auto pcm = m_route->Captured();
  const std::uint64_t end = pcm.size() / 2;
  const double expected = 440 * std::pow(2.0, 1.0 / 12.0);  // 466.2 Hz
  EXPECT_NEAR(test::ToneFrequency(pcm, 2, m_route->Rate(), end - Ms(500), Ms(450)), expected, expected * 0.005);
}

TEST_F(SpeedKeysSoundTest, EqualPlaysTheClicksFivePercentCloser) {
  const test::Samples clicks = test::ClickTrack(120, 12, 44100);  // one every 0.5 s
  std::vector<std::int16_t> pcm(clicks.size() * 2);
  for (std::size_t i = 0; i < clicks.size(); ++i) pcm[i * 2] = pcm[i * 2 + 1] = std::int16_t(clicks[i] * 30000);
  const QString path = m_dir.filePath(QStringLiteral("clicks.wav"));
  ASSERT_TRUE(audio::testing::WriteTestWav(path, 44100, 2, pcm));
  m_list.AddItemsToFileList({path});
  SelectOnly(m_list.Count() - 1);
  // Clicks are short: the first few heard tell that it plays.
  ASSERT_TRUE(m_route->StartCapture());
  PlayButton()->click();
  ASSERT_TRUE(WaitFor([&] { return HeardFrames() > std::uint64_t(Ms(20)); }, 20000));
  Run(2600ms);
  const std::uint64_t before = m_route->Captured().size() / 2;
  PressOnTheTab(Qt::Key_Equal, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(m_list.Item(m_list.Count() - 1).TempoScaling, 5);
  Run(600ms);
  const std::uint64_t changed = m_route->Captured().size() / 2;
  Run(3000ms);
  const auto recorded = m_route->Captured();
  const double was = ClickSpacing(recorded, before > Ms(2500) ? before - Ms(2500) : 0, before);
  const double now = ClickSpacing(recorded, changed, recorded.size() / 2);
  std::printf("click spacing %.4f s before, %.4f s after\n", was, now);
  EXPECT_NEAR(was, 0.5, 0.005);
  EXPECT_NEAR(now, 0.5 / 1.05, 0.005);
}

}  // namespace
}  // namespace vt::ui::testing
