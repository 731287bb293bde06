/*
 * Plays the current file through an audio controller and keeps the play button, position slider,
 * volume and progress text in step with it. A click starts, pauses or resumes depending on the
 * button's state, and a start reads the speeds from the speed panel and the stretch and pause
 * settings from the preferences. The controller's signals drive the display, and its Ended signal
 * puts the controls back to stopped. Since the sliders report the program's moves as well as the
 * user's, a flag in the shared panel state tells the slider handlers which moves to ignore. A file
 * has to be loaded before it can be started, and seeking works only once a start has succeeded.
 */
#include "ui/preview_panel.h"

#include <QCoreApplication>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "core/audio_file_item.h"
#include "core/front_end.h"
#include "core/list_column_texts.h"
#include "core/preferences.h"
#include "ui/palette_colours.h"
#include "ui/panel_state.h"
#include "ui/program_slider_move.h"
#include "ui/speed_panel.h"
#include "ui/widget_texts.h"

namespace vt::ui {

namespace {

struct ButtonLook {
  const char* Caption;
  const char* Hint;
};
// Indexed by the number of the ButtonState, so the rows must keep the enum's order: stopped,
// playing, paused. The texts are only marked for translation here; SetButtonState translates them
// when it shows them.
constexpr ButtonLook kLooks[] = {
    {QT_TRANSLATE_NOOP("vt::ui", "Play"), QT_TRANSLATE_NOOP("vt::ui", "Start the playback")},
    {QT_TRANSLATE_NOOP("vt::ui", "Pause"), QT_TRANSLATE_NOOP("vt::ui", "Pause the playback")},
    {QT_TRANSLATE_NOOP("vt::ui", "Play"), QT_TRANSLATE_NOOP("vt::ui", "Resume the playback")},
};

QLabel* CentredLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

QString ProgressText(std::uint32_t seconds, std::uint32_t duration) {
  const std::uint32_t percent = audio::PreviewController::Percent(seconds, duration);
  return QCoreApplication::translate("vt::ui", "Previewing: %1/%2 (%3%)")
      .arg(core::SecondsToTimeText(seconds), core::SecondsToTimeText(duration))
      .arg(percent);
}

}  // namespace

// Without an Output in the setup the sound goes through SDL. The volume slider gets its value
// before its signal is connected, so the handler has to be called by hand at the end to set the
// caption and pass the first volume to the controller.
PreviewPanel::PreviewPanel(PanelState& state, SpeedPanel& speeds, const Setup& setup, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_speeds(speeds),
      m_setup(setup),
      m_controller(setup.Output ? setup.Output : audio::CreateSdlAudioOutput) {
  setObjectName(QStringLiteral("pnPreview"));
  laPreviewing = CentredLabel("laPreviewing", this);
  trbTrackPos = new QSlider(Qt::Horizontal, this);
  trbTrackPos->setObjectName(QStringLiteral("trbTrackPos"));
  // An empty range until a file is loaded; ResetControls then sets the maximum from the duration.
  trbTrackPos->setRange(0, 0);
  trbTrackPos->setEnabled(false);
  trbTrackPos->setAccessibleName(QCoreApplication::translate("vt::ui", "Playback position"));
  trbTrackPos->setFocusPolicy(Qt::StrongFocus);
  btPlayPause = new QPushButton(this);
  btPlayPause->setObjectName(QStringLiteral("btPlayPause"));
  btStop = new QPushButton(QCoreApplication::translate("vt::ui", "Stop"), this);
  btStop->setObjectName(QStringLiteral("btStop"));
  SetHint(btStop, QCoreApplication::translate("vt::ui", "Stop the playback"));
  btStop->setAccessibleName(QCoreApplication::translate("vt::ui", "Stop"));
  // The program's own glyphs: some desktop themes draw theirs too faint to read on a light button.
  btPlayPause->setIcon(GlyphIcon(QStringLiteral("play.svg")));
  btStop->setIcon(GlyphIcon(QStringLiteral("stop.svg")));
  laVolume = CentredLabel("laVolume", this);
  trbVolume = new QSlider(Qt::Horizontal, this);
  trbVolume->setObjectName(QStringLiteral("trbVolume"));
  trbVolume->setRange(0, 100);
  trbVolume->setPageStep(1);
  trbVolume->setValue(100);
  trbVolume->setFocusPolicy(Qt::StrongFocus);
  laVolume->setBuddy(trbVolume);
  laPreviewing->setBuddy(trbTrackPos);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(laPreviewing);
  layout->addWidget(trbTrackPos);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(btPlayPause);
  buttons->addWidget(btStop);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addSpacing(8);
  layout->addWidget(laVolume);
  layout->addWidget(trbVolume);

  connect(&m_controller, &audio::PreviewController::PositionChanged, this, &PreviewPanel::ShowPosition);
  connect(&m_controller, &audio::PreviewController::Ended, this, &PreviewPanel::ResetControls);
  connect(&m_controller, &audio::PreviewController::DeviceLost, this, &PreviewPanel::ShowError);
  connect(btPlayPause, &QPushButton::clicked, this, &PreviewPanel::btPlayPauseClick);
  connect(btStop, &QPushButton::clicked, this, &PreviewPanel::btStopClick);
  connect(trbTrackPos, &QSlider::valueChanged, this, &PreviewPanel::trbTrackPosChange);
  connect(trbVolume, &QSlider::valueChanged, this, &PreviewPanel::trbVolumeChange);
  connect(&state, &PanelState::StopPreviewRequested, this, &PreviewPanel::StopBeforeConversion);
  // Time-stretch settings confirmed in the Settings dialog are heard at once in a playing file.
  connect(&state, &PanelState::TimeStretchSettingsChanged, this, [this] {
    if (m_setup.Prefs) m_controller.SetTimeStretch(m_setup.Prefs->TimeStretch());
  });

  SetButtonState(ButtonState::Stopped);
  trbVolumeChange();
  ShowProgress(0);
}

PreviewPanel::~PreviewPanel() = default;

bool PreviewPanel::IsActive() const { return m_controller.IsActive(); }

double PreviewPanel::PositionSeconds() const { return m_controller.ExactPositionSeconds(); }

std::uint32_t PreviewPanel::TrackPosition() const { return std::uint32_t(std::max(0, trbTrackPos->value())); }

// The state kept here also decides what the next click does, so a change of playback that leaves
// it behind would make btPlayPauseClick take the wrong branch.
void PreviewPanel::SetButtonState(ButtonState state) {
  m_button = state;
  const ButtonLook& look = kLooks[int(state)];
  const QString caption = QCoreApplication::translate("vt::ui", look.Caption);
  btPlayPause->setText(caption);
  btPlayPause->setProperty("tag", int(state));
  SetHint(btPlayPause, QCoreApplication::translate("vt::ui", look.Hint));
  btPlayPause->setAccessibleName(caption);
  btPlayPause->setIcon(GlyphIcon(state == ButtonState::Playing ? QStringLiteral("pause.svg") : QStringLiteral("play.svg")));
}

void PreviewPanel::ShowProgress(std::uint32_t seconds) {
  const QString text = ProgressText(seconds, m_controller.Duration());
  laPreviewing->setText(text);
  trbTrackPos->setAccessibleDescription(text);
}

// Moves the slider as the program, so that following the sound does not come back through
// trbTrackPosChange as a seek.
void PreviewPanel::ShowPosition(std::uint32_t seconds) {
  ShowProgress(seconds);
  MoveSliderAsProgram(m_state.ValueInitOnly, trbTrackPos, int(seconds));
}

// Runs after a load and whenever the controller reports the end.
void PreviewPanel::ResetControls() {
  m_startSeconds = 0;
  trbTrackPos->setEnabled(false);
  // Back to 0 before the maximum changes: a shorter new file would otherwise make Qt pull the
  // value down to the new maximum, and that change would reach trbTrackPosChange as if the user
  // had dragged the slider.
  MoveSliderAsProgram(m_state.ValueInitOnly, trbTrackPos, 0);
  // The slider counts whole seconds in an int, so a longer duration is capped.
  trbTrackPos->setMaximum(int(std::min<std::uint32_t>(m_controller.Duration(), INT32_MAX)));
  ShowProgress(0);
  SetButtonState(ButtonState::Stopped);
}

void PreviewPanel::ShowError(const QString& text) {
  if (m_setup.Messages) m_setup.Messages->ShowMessage(core::MessageKind::Error, text);
}

void PreviewPanel::LoadPreviewItem(const core::AudioFileItem& item) {
  m_controller.Load(item.FilePath, item.SampleRate, item.Duration);
  m_state.SetCurrentFilePath(item.FilePath);
  m_speeds.SetTempoScalingValue(item.TempoScaling);
  m_speeds.SetPitchShiftingValue(item.PitchShifting);
  m_speeds.SetPlaybackRateValue(item.PlaybackRate);
  // Last, because it takes the slider's maximum and the progress text from the duration of the
  // file just loaded.
  ResetControls();
}

void PreviewPanel::ClearPreviewItem() {
  m_controller.Unload();
  m_state.SetCurrentFilePath({});
}

void PreviewPanel::btPlayPauseClick() {
  switch (m_button) {
    case ButtonState::Stopped: Start(); break;
    case ButtonState::Playing:
      m_controller.Pause();  // reports the pause point
      SetButtonState(ButtonState::Paused);
      break;
    case ButtonState::Paused:
      m_controller.Resume();
      SetButtonState(ButtonState::Playing);
      break;
  }
}

// Does nothing without a file. On failure the reason is shown and the controls stay as they were,
// so the next click tries again. Without preferences the default stretch settings are used and no
// pauses are shortened.
void PreviewPanel::Start() {
  if (m_controller.FileName().isEmpty()) return;
  const core::SpeedValues speeds{m_speeds.GetTempoScalingValue(), m_speeds.GetPitchShiftingValue(),
                                 m_speeds.GetPlaybackRateValue()};
  const core::TimeStretchSettings settings = m_setup.Prefs ? m_setup.Prefs->TimeStretch() : core::TimeStretchSettings{};
  // The pauses as the conversion would shorten them.
  std::optional<audio::PauseSettings> pauses;
  if (m_setup.Prefs && m_setup.Prefs->Conversion.ShortenPauses) {
    pauses = audio::PauseSettings{m_setup.Prefs->Conversion.LongestPause, m_setup.Prefs->Conversion.PauseThreshold};
  }
  // Set at each start, also when empty, so that an option turned off since the last start no
  // longer applies.
  m_controller.SetPauseShortening(pauses);
  const core::Result<void> started = m_controller.Start(speeds, settings, m_startSeconds);
  if (!started) {
    ShowError(started.Reason());
    return;
  }
  SetButtonState(ButtonState::Playing);
  trbTrackPos->setEnabled(true);
}

// The controls are not touched here; they are reset when the controller signals Ended.
void PreviewPanel::btStopClick() { m_controller.Stop(); }

void PreviewPanel::StopIfActive() {
  if (IsActive()) btStopClick();
}

void PreviewPanel::StopBeforeConversion() { m_controller.StopAndWaitForFade(); }

void PreviewPanel::tmrProgressTimer() { m_controller.ProgressTick(); }

void PreviewPanel::tmrStopDetectionTimer() { m_controller.StopDetectionTick(); }

void PreviewPanel::trbTrackPosChange() {
  // The flag holds for one change only: it is cleared here, so the user's next move seeks again.
  if (m_state.ValueInitOnly) {
    m_state.ValueInitOnly = false;
    return;
  }
  m_controller.Seek(TrackPosition());
  ShowProgress(TrackPosition());
}

void PreviewPanel::trbVolumeChange() {
  const QString caption = QCoreApplication::translate("vt::ui", "Volume: %1%").arg(trbVolume->value());
  laVolume->setText(caption);
  trbVolume->setAccessibleName(caption);
  // Checked after the caption is set, so a move by the program still shows the right volume.
  if (m_state.ValueInitOnly) {
    m_state.ValueInitOnly = false;
    return;
  }
  m_controller.SetVolume(trbVolume->value());  // kept for the next start too
}

// Chooses where the next Start begins, only while nothing plays. The position is kept within the
// file: with a duration of 200, 250 becomes 200 and -3 becomes 0. A duration of 0 sets no upper
// limit. The slider shows whole seconds, but the fraction is kept for the start.
void PreviewPanel::MoveStartPosition(double seconds) {
  if (IsActive() || m_controller.FileName().isEmpty()) return;
  const std::uint32_t duration = m_controller.Duration();
  m_startSeconds = std::max(0.0, duration > 0 ? std::min(seconds, double(duration)) : seconds);
  ShowPosition(std::uint32_t(std::min(m_startSeconds, double(INT32_MAX))));
}

void PreviewPanel::SeekTo(double seconds) {
  // The slider is enabled only between a successful Start and the next reset, so this doubles as
  // the test for something to seek in.
  if (!trbTrackPos->isEnabled()) return;
  seconds = std::max(0.0, seconds);
  m_controller.Seek(seconds);
  const auto whole = std::uint32_t(std::min(seconds, double(INT32_MAX)));
  // At 12.7 the sound goes to 12.7 and the slider to 12. Moved as by the user, the slider would
  // seek a second time, to 12, and lose the fraction.
  MoveSliderAsProgram(m_state.ValueInitOnly, trbTrackPos, int(whole));
  ShowProgress(whole);
}

void PreviewPanel::SetLoop(double startSeconds, double endSeconds) {
  m_controller.SetLoop(startSeconds, endSeconds);
}

// Changes one of the three speeds and hands all of them back, so the other two keep their values:
// a new tempo leaves the pitch as it is. The speed panel's own fields are not changed, and the
// next Start reads those.
void PreviewPanel::LiveChange(double core::SpeedValues::*value, double to) {
  core::SpeedValues speeds = m_controller.Speeds();
  speeds.*value = to;
  m_controller.SetSpeeds(speeds);
}

void PreviewPanel::LiveTempo(double percent) { LiveChange(&core::SpeedValues::TempoScaling, percent); }

void PreviewPanel::LivePitch(double semitones) { LiveChange(&core::SpeedValues::PitchShifting, semitones); }

// Through the one mapping: 0 % gives the file's own rate.
void PreviewPanel::LiveRate(double percent) { LiveChange(&core::SpeedValues::PlaybackRate, percent); }

void PreviewPanel::LiveReset() { m_controller.SetSpeeds({}); }

}  // namespace vt::ui
