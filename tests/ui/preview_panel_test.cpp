// The preview's controls over a real player on a recording output: the button's states, the
// timers' work, seeking, volume, live speed changes and the error boxes.
#include <QTest>

#include <QFile>

#include "audio/playback.h"
#include "core/message_table.h"
#include "tests/ui/panel_fixture.h"
#include "tests/ui/preview_chirp.h"

namespace vt::ui::testing {
namespace {

using Button = PreviewPanel::ButtonState;

// The tests work the panel through its widgets and call the tick handlers by hand where a tick has
// to come at a chosen moment. What was played is read from m_output, the recording output the
// player feeds.
class PreviewPanelTest : public PanelFixture {
 protected:
  // A test that needs another output calls MakePanel again with a factory of its own.
  void SetUp() override { MakePanel(); }
  QPushButton* PlayButton() const { return Child<QPushButton>("btPlayPause"); }
  // Caption and hint are checked together because a stopped and a paused preview both say "Play";
  // only the hint tells starting from resuming.
  void ExpectButton(const char* caption, const char* hint) const {
    EXPECT_EQ(PlayButton()->text(), QString::fromLatin1(caption));
    EXPECT_EQ(PlayButton()->toolTip(), QString::fromLatin1(hint));
  }
  // Starts the selected file and waits until it is heard.
  void Play() {
    // A failed ASSERT leaves this helper only, so the calling test still runs on after it.
    PlayButton()->click();
    ASSERT_EQ(Preview().PlayButtonState(), Button::Playing);
    // The null check comes first in the condition, as m_output may not point to an output when the
    // wait begins.
    ASSERT_TRUE(WaitFor([&] { return m_output && m_output->FramesRecorded() > 4096; }));
  }
};

TEST_F(PreviewPanelTest, LoadingShowsTheDurationAndResetsTheControls) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 3.0));
  EXPECT_EQ(Text("laPreviewing"), QStringLiteral("Previewing: 0:00/0:03 (0%)"));
  EXPECT_FALSE(Slider("trbTrackPos")->isEnabled());
  EXPECT_EQ(Slider("trbTrackPos")->maximum(), 3);
  ExpectButton("Play", "Start the playback");
  EXPECT_EQ(Text("laVolume"), QStringLiteral("Volume: 100%"));
}

TEST_F(PreviewPanelTest, PlayPauseResumeStepThroughTheButtonStates) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 5.0));
  Play();
  ExpectButton("Pause", "Pause the playback");
  EXPECT_TRUE(Slider("trbTrackPos")->isEnabled());
  PlayButton()->click();
  ExpectButton("Play", "Resume the playback");
  EXPECT_TRUE(Preview().IsActive());
  // Both counts are taken right after the pause: held bounds what may still be recorded, and
  // periods tells that the output had time to record more.
  const std::uint64_t held = m_output->FramesRecorded();
  const std::uint64_t periods = m_watched->Periods();
  // Without four more requests, or a stop, the check below could pass merely because the output
  // had not come round again.
  ASSERT_TRUE(WaitFor([&] { return m_watched->AskedAgainOrStopped(periods, 4); }));
  EXPECT_LE(m_output->FramesRecorded(), held + 2048);  // at most what was on its way
  PlayButton()->click();
  ExpectButton("Pause", "Pause the playback");
  // 8192 frames is well beyond the 2048 allowed during the pause, so leftovers cannot pass for a
  // resumed playback.
  EXPECT_TRUE(WaitFor([&] { return m_output->FramesRecorded() > held + 8192; }));
}

TEST_F(PreviewPanelTest, StopWhilePausedLeavesTheResetToTheStopDetectionTick) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 5.0));
  Play();
  PlayButton()->click();  // pause
  Preview().btStopClick();
  // Nothing but the fade happened: the button still offers to resume.
  ExpectButton("Play", "Resume the playback");
  EXPECT_EQ(Preview().PlayButtonState(), Button::Paused);
  // The reset is expected from the stop detection tick, and only after the fade has ended, so the
  // tick is called once the preview is no longer active.
  ASSERT_TRUE(WaitFor([&] { return !Preview().IsActive(); }));
  Preview().tmrStopDetectionTimer();
  ExpectButton("Play", "Start the playback");
  EXPECT_EQ(Slider("trbTrackPos")->value(), 0);
  EXPECT_FALSE(Slider("trbTrackPos")->isEnabled());
  EXPECT_EQ(Preview().Player(), nullptr);
  EXPECT_EQ(Text("laPreviewing"), QStringLiteral("Previewing: 0:00/0:05 (0%)"));
}

TEST_F(PreviewPanelTest, TheEndOfTheFileResetsTheControls) {
  SelectOnly(AddTone(QStringLiteral("short.wav"), 0.6));
  PlayButton()->click();
  EXPECT_TRUE(WaitFor([&] { return Preview().PlayButtonState() == Button::Stopped; }));
  ExpectButton("Play", "Start the playback");
  EXPECT_FALSE(Slider("trbTrackPos")->isEnabled());
}

TEST_F(PreviewPanelTest, AProgressTickThatMovesNothingLeavesTheNextUserMoveEffective) {
  const int row = AddTone(QStringLiteral("a.wav"), 5.0);
  SelectOnly(row);
  Play();
  // A QSlider set to the value it already has emits no valueChanged. A ValueInitOnly flag that
  // relied on the handler to clear it would stay set here and swallow the next move of the user.
  Preview().tmrProgressTimer();  // still within the first second: the slider stays at 0
  ASSERT_EQ(Slider("trbTrackPos")->value(), 0);
  EXPECT_FALSE(m_state.ValueInitOnly);
  // Position 55 means a tempo of +10 %. The move has to reach both the list's item and the playing
  // stream.
  Slider("trbTempoScaling")->setValue(55);
  EXPECT_DOUBLE_EQ(m_list.Item(row).TempoScaling, 10);
  EXPECT_DOUBLE_EQ(Preview().Player()->Parameters().TempoPercent, 10);
}

TEST_F(PreviewPanelTest, ATickThatMovesThePositionDoesNotSeek) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 5.0));
  Play();
  // Just over 1.6 s is shown as 2, so the position is rounded, not cut down; 2 of 5 seconds then
  // gives the 40 %.
  ASSERT_TRUE(WaitFor([&] { return Preview().PositionSeconds() > 1.6; }));
  Preview().tmrProgressTimer();
  EXPECT_EQ(Slider("trbTrackPos")->value(), 2);
  EXPECT_FALSE(m_state.ValueInitOnly);
  EXPECT_EQ(Text("laPreviewing"), QStringLiteral("Previewing: 0:02/0:05 (40%)"));
  EXPECT_GT(Preview().PositionSeconds(), 1.5);  // not sent back to 2.0 or 0
}

TEST_F(PreviewPanelTest, SeekingWhilePausedMovesThePausePoint) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 6.0));
  Play();
  PlayButton()->click();  // pause
  Slider("trbTrackPos")->setValue(4);
  // The percentage is cut down, not rounded: 4 of 6 is 66.7 and shows as 66.
  EXPECT_EQ(Text("laPreviewing"), QStringLiteral("Previewing: 0:04/0:06 (66%)"));
  PlayButton()->click();  // resume
  // 4.05 s lies just past the new place, so the position has to move on from there and not merely
  // report the seek.
  EXPECT_TRUE(WaitFor([&] { return Preview().PositionSeconds() > 4.05; }));
  EXPECT_LT(Preview().PositionSeconds(), 5.5);
}

// The sequence of the pause/resume sound test, paused at a known place (1.43 s, where the
// position slider has moved to 1 and the pause reports 1 again): after the resume the output
// goes on with the very next sample of the file, nothing sent back to the whole second.
TEST_F(PreviewPanelTest, ResumeAfterTheTicksAndThePauseGoesOnWithTheNextSample) {
  const int rate = 44100;
  // About 63063 frames, inside the 62nd period of 1024, so the hold falls neither on a whole
  // second nor on a period's edge.
  const std::uint64_t hold = std::uint64_t(1.43 * rate);
  // The factory hands the output's ownership over and m_output keeps a plain pointer, valid only
  // as long as that output lives. hold is captured by value because the factory is called later,
  // when playback starts.
  MakePanel([this, hold] {
    // SkipSilence matters to the comparison at the end: recording and file are walked with one
    // index, so silence recorded during the pause would shift everything after it.
    auto recording = std::make_unique<audio::RecordingAudioOutput>(audio::RecordingAudioOutput::Options{
        .PeriodFrames = 1024, .Pace = 0, .SkipSilence = true, .HoldAfterFrames = hold});
    m_output = recording.get();
    return recording;
  });
  // Four seconds of interleaved stereo, the same chirp in both channels. No stretch of it repeats,
  // so a jump in the file shows as differing samples.
  std::vector<std::int16_t> chirp(std::size_t(rate) * 4 * 2);
  for (std::size_t f = 0; f < chirp.size() / 2; ++f) chirp[f * 2] = chirp[f * 2 + 1] = ChirpSample(double(f) / rate);
  const QString path = m_dir.filePath(QStringLiteral("chirp.wav"));
  ASSERT_TRUE(audio::testing::WriteTestWav(path, rate, 2, chirp));
  m_list.AddItemsToFileList({path});
  SelectOnly(m_list.Count() - 1);
  PlayButton()->click();
  // Once the output is held the place no longer moves, so the tick, the pause and the resume below
  // all meet the same 1.43 s.
  ASSERT_TRUE(WaitFor([&] { return m_output && m_output->IsHeld(); }));
  Preview().tmrProgressTimer();
  ASSERT_EQ(Slider("trbTrackPos")->value(), 1);
  PlayButton()->click();  // pause: reports the pause point, 1 s
  ASSERT_EQ(Preview().PlayButtonState(), Button::Paused);
  EXPECT_FALSE(m_state.ValueInitOnly);
  const std::uint64_t paused = m_output->FramesRecorded();
  // Resume is clicked before the hold is released, so the output goes on only when the preview is
  // playing again.
  PlayButton()->click();  // resume
  m_output->ReleaseHold();
  // One more second ends near frame 107163, well past the pause and still inside the chirp's
  // 176400 frames.
  ASSERT_TRUE(WaitFor([&] { return m_output->FramesRecorded() > paused + std::uint64_t(rate); }));
  const std::vector<std::int16_t> recorded = m_output->Recorded();
  // From the end of the start's 100 ms fade-in on, the file's own samples, one after the other.
  const std::size_t end = std::min(recorded.size(), chirp.size());
  // An index of samples, not frames: 4410 frames of fade-in times 2 channels is 8820. The message
  // below halves it to name a frame.
  std::size_t first = std::size_t(rate / 10) * 2;
  while (first < end && recorded[first] == chirp[first]) ++first;
  EXPECT_EQ(first, end) << "frame " << first / 2 << " of " << recorded.size() / 2
                                    << " is not the file's, the pause was at frame " << paused;
}

TEST_F(PreviewPanelTest, LiveRateFollowsTheSliderAndTheCentreSetsTheFilesRate) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 5.0));
  Play();
  // Started at rate 0: the file plays at its own rate (the one mapping names it, as the
  // conversion does).
  EXPECT_EQ(Preview().Player()->Parameters().RateHz, 44100);
  struct Step {
    int Position;
    double Hz;
  };
  // Position 49 takes 617 Hz, about 1.4 %, off 44100; 75 doubles the rate. The centre comes last
  // so that it has a change to undo and must give the file's own rate, not 0.
  for (const Step step : {Step{49, 43483}, Step{75, 88200}, Step{50, 44100}}) {
    Slider("trbPlaybackRate")->setValue(step.Position);
    EXPECT_DOUBLE_EQ(Preview().Player()->Parameters().RateHz, step.Hz) << step.Position;
  }
  // Tempo and pitch are moved off zero first, or the reset would have nothing to undo. Pitch
  // position 16 is four half-semitone steps below the centre at 20, that is -2 semitones.
  Slider("trbTempoScaling")->setValue(60);
  Slider("trbPitchShifting")->setValue(16);
  Child<QPushButton>("btReset")->click();
  const audio::StretchParameters& p = Preview().Player()->Parameters();
  EXPECT_EQ(p.TempoPercent, 0);
  EXPECT_EQ(p.PitchSemitones, 0);
  EXPECT_EQ(p.RateHz, 44100);
}

TEST_F(PreviewPanelTest, StartTakesTheSlidersAndTheTimeStretchSettings) {
  m_prefs.SequenceLength = 40;
  m_prefs.SeekWindow = 15;
  m_prefs.OverlapLength = 10;
  const int row = AddTone(QStringLiteral("a.wav"), 5.0, 22050);
  // The speeds are stored in the row before it is selected, so that selecting it brings them to
  // the sliders the start reads.
  m_list.SetSpeeds(row, 20, -2, -21);
  SelectOnly(row);
  Play();
  const audio::StretchParameters& p = Preview().Player()->Parameters();
  EXPECT_DOUBLE_EQ(p.TempoPercent, 20);
  EXPECT_DOUBLE_EQ(p.PitchSemitones, -2);
  // 21 % of 22050 is 4630.5; rounding the half away from zero would give 17419 instead.
  EXPECT_DOUBLE_EQ(p.RateHz, 17420);  // 22050 + Round(-4630.5), the half to even
  EXPECT_EQ(p.SequenceMs, 40);
  EXPECT_EQ(p.SeekWindowMs, 15);
  EXPECT_EQ(p.OverlapMs, 10);
  EXPECT_TRUE(p.PreventClick);
}

TEST_F(PreviewPanelTest, SettingsConfirmedWhileItPlaysReachThePlayingStreamAtOnce) {
  const int row = AddTone(QStringLiteral("a.wav"), 5.0, 22050);
  m_list.SetSpeeds(row, 20, 0, 0);
  SelectOnly(row);
  Play();
  m_prefs.SequenceLength = 60;
  m_prefs.SeekWindow = 25;
  m_prefs.OverlapLength = 12;
  m_prefs.TimeStretchEngine = core::TimeStretchEngine::HighQuality;
  // Writing to m_prefs alone tells the panel nothing; this notification carries the new values
  // over. The parameters are read right after it, without a wait, so it has to act before it
  // returns.
  m_state.NotifyTimeStretchSettingsChanged();
  const audio::StretchParameters& p = Preview().Player()->Parameters();
  EXPECT_EQ(p.Engine, core::TimeStretchEngine::HighQuality);
  EXPECT_EQ(p.SequenceMs, 60);
  EXPECT_EQ(p.SeekWindowMs, 25);
  EXPECT_EQ(p.OverlapMs, 12);
  EXPECT_DOUBLE_EQ(p.TempoPercent, 20);  // the speeds stay as they were
  EXPECT_EQ(Preview().PlayButtonState(), Button::Playing);
}

TEST_F(PreviewPanelTest, StartFadesInToTheSliderVolume) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 5.0));
  Slider("trbVolume")->setValue(40);
  EXPECT_EQ(Text("laVolume"), QStringLiteral("Volume: 40%"));
  EXPECT_EQ(Preview().Player(), nullptr);  // only the label changed
  Play();
  // The fade takes time to reach 40 / 100, so the volume is waited for and not read once.
  EXPECT_TRUE(WaitFor([&] { return std::abs(Preview().Player()->Volume() - 0.4) < 1e-6; }));
  Slider("trbVolume")->setValue(70);  // at once, no slide
  EXPECT_TRUE(WaitFor([&] { return std::abs(Preview().Player()->Volume() - 0.7) < 1e-6; }, 2000));
}

TEST_F(PreviewPanelTest, AFileOfNoWholeSecondStartsAtFullVolumeWithoutAFade) {
  SelectOnly(AddTone(QStringLiteral("blip.wav"), 0.4));
  ASSERT_EQ(Preview().State().Duration, 0u);
  EXPECT_EQ(Slider("trbTrackPos")->maximum(), 0);
  PlayButton()->click();
  ASSERT_NE(Preview().Player(), nullptr);
  // Read once, right after the click: a fade-in would still be below 1 here.
  EXPECT_NEAR(Preview().Player()->Volume(), 1.0, 1e-6);
  // With a duration of 0 the percentage has nothing to divide by and must still come out as 0.
  EXPECT_EQ(Text("laPreviewing"), QStringLiteral("Previewing: 0:00/0:00 (0%)"));
}

TEST_F(PreviewPanelTest, ADeletedFileGivesTheErrorNamingItAndStaysStopped) {
  SelectOnly(AddTone(QStringLiteral("gone.wav"), 2.0));
  const QString path = m_list.Item(0).FilePath;
  // The file goes only after it was selected and loaded, so it is the start of the playback that
  // fails.
  ASSERT_TRUE(QFile::remove(path));
  PlayButton()->click();
  ASSERT_EQ(m_messages.Messages.size(), 1u);
  EXPECT_EQ(m_messages.Messages[0].Kind, core::MessageKind::Error);
  EXPECT_EQ(m_messages.Messages[0].Text,
            QStringLiteral("Cannot start playback. Probably the file is already deleted:\n") + path);
  ExpectButton("Play", "Start the playback");
  EXPECT_EQ(Preview().Player(), nullptr);
}

// An output whose device cannot be opened, as on a machine without sound.
class MissingDevice final : public audio::AudioOutput {
 public:
  // Fails each time, and the player is expected to put this text into its message. With no stream
  // ever opened, the remaining overrides have nothing to do.
  core::Result<void> Open(const audio::OutputFormat&, audio::RenderCallback) override {
    return core::Failure{QStringLiteral("Couldn't connect to PulseAudio")};
  }
  void Start() override {}
  void Stop() override {}
  void Close() override {}
  double BufferSeconds() const override { return 0; }
};

TEST_F(PreviewPanelTest, WithoutADevicePlayNamesTheDeviceAndStaysStopped) {
  // The panel made by SetUp is destroyed before its successor is built with the failing output.
  m_panel.reset();
  MakePanel([] { return std::make_unique<MissingDevice>(); });
  SelectOnly(AddTone(QStringLiteral("a.wav"), 2.0));
  PlayButton()->click();
  ASSERT_EQ(m_messages.Messages.size(), 1u);
  EXPECT_EQ(m_messages.Messages[0].Text,
            QStringLiteral("Cannot start playback: the default sound output device could not be opened "
                           "(Couldn't connect to PulseAudio)."));
  ExpectButton("Play", "Start the playback");
}

TEST_F(PreviewPanelTest, SelectingAnotherFileFadesOutAndLoadsIt) {
  const int first = AddTone(QStringLiteral("a.wav"), 5.0);
  const int second = AddTone(QStringLiteral("b.wav"), 7.0);
  SelectOnly(first);
  Play();
  SelectOnly(second);
  // The new file is loaded at once while the old one's player may still be fading out.
  EXPECT_EQ(Preview().State().FileName, m_list.Item(second).FilePath);
  ExpectButton("Play", "Start the playback");
  EXPECT_TRUE(WaitFor([&] { return Preview().Player() == nullptr; }));  // the tick freed it
  // Checked after the old player is gone, so its last ticks must not have left their own time or
  // length in the label.
  EXPECT_EQ(Text("laPreviewing"), QStringLiteral("Previewing: 0:00/0:07 (0%)"));
  EXPECT_EQ(Slider("trbTrackPos")->maximum(), 7);
}

TEST_F(PreviewPanelTest, AConversionStopsThePreviewFirst) {
  SelectOnly(AddTone(QStringLiteral("a.wav"), 5.0));
  Play();
  m_state.RequestStopPreview();
  // No wait here, unlike after the stop button: the preview has to be inactive when the request
  // returns.
  EXPECT_FALSE(Preview().IsActive());
}

}  // namespace
}  // namespace vt::ui::testing
