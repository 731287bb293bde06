#include "ui/preview_panel.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QThread>
#include <QVBoxLayout>

#include "audio/decoding_stream.h"
#include "audio/playback.h"
#include "audio/stretch_parameters.h"
#include "audio/tempo_stream.h"
#include "core/audio_file_item.h"
#include "core/front_end.h"
#include "core/list_column_texts.h"
#include "core/message_table.h"
#include "core/number_text.h"
#include "core/preferences.h"
#include "ui/panel_state.h"
#include "ui/program_slider_move.h"
#include "ui/speed_panel.h"
#include "ui/widget_texts.h"

namespace vt::ui {

namespace {

constexpr int kProgressMs = 300;
constexpr int kStopDetectionMs = 100;
constexpr int kFadeMs = 100;

struct ButtonLook {
  const char* Caption;
  const char* Hint;
};
constexpr ButtonLook kLooks[] = {
    {"Play", "Start the playback"},
    {"Pause", "Pause the playback"},
    {"Play", "Resume the playback"},
};

QLabel* CentredLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

QString ProgressText(std::uint32_t seconds, std::uint32_t duration) {
  // Whole seconds times 100 in 32 bits, truncated, as the position slider's own arithmetic.
  const std::uint32_t percent = duration == 0 ? 0 : std::uint32_t(seconds * 100u) / duration;
  return QStringLiteral("Previewing: %1/%2 (%3%)")
      .arg(core::SecondsToTimeText(seconds), core::SecondsToTimeText(duration))
      .arg(percent);
}

}  // namespace

PreviewPanel::PreviewPanel(PanelState& state, SpeedPanel& speeds, const Setup& setup, QWidget* parent)
    : QWidget(parent), m_state(state), m_speeds(speeds), m_setup(setup) {
  setObjectName(QStringLiteral("pnPreview"));
  laPreviewing = CentredLabel("laPreviewing", this);
  trbTrackPos = new QSlider(Qt::Horizontal, this);
  trbTrackPos->setObjectName(QStringLiteral("trbTrackPos"));
  trbTrackPos->setRange(0, 0);
  trbTrackPos->setEnabled(false);
  trbTrackPos->setAccessibleName(QStringLiteral("Playback position"));
  trbTrackPos->setFocusPolicy(Qt::StrongFocus);
  btPlayPause = new QPushButton(this);
  btPlayPause->setObjectName(QStringLiteral("btPlayPause"));
  btStop = new QPushButton(QStringLiteral("Stop"), this);
  btStop->setObjectName(QStringLiteral("btStop"));
  SetHint(btStop, QStringLiteral("Stop the playback"));
  btStop->setAccessibleName(QStringLiteral("Stop"));
  btPlayPause->setIcon(ThemeIcon(QStringLiteral("media-playback-start"), QStringLiteral("play.svg")));
  btStop->setIcon(ThemeIcon(QStringLiteral("media-playback-stop"), QStringLiteral("stop.svg")));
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

  tmrProgress.setInterval(kProgressMs);
  tmrStopDetection.setInterval(kStopDetectionMs);
  connect(&tmrProgress, &QTimer::timeout, this, &PreviewPanel::tmrProgressTimer);
  connect(&tmrStopDetection, &QTimer::timeout, this, &PreviewPanel::tmrStopDetectionTimer);
  connect(btPlayPause, &QPushButton::clicked, this, &PreviewPanel::btPlayPauseClick);
  connect(btStop, &QPushButton::clicked, this, &PreviewPanel::btStopClick);
  connect(trbTrackPos, &QSlider::valueChanged, this, &PreviewPanel::trbTrackPosChange);
  connect(trbVolume, &QSlider::valueChanged, this, &PreviewPanel::trbVolumeChange);
  connect(&state, &PanelState::StopPreviewRequested, this, &PreviewPanel::StopBeforeConversion);
  // Time-stretch settings confirmed in the Settings dialog are heard at once in a playing file.
  connect(&state, &PanelState::TimeStretchSettingsChanged, this, [this] {
    if (!m_player || !m_setup.Prefs) return;
    audio::StretchParameters parameters = m_player->Parameters();
    const core::TimeStretchSettings limited = audio::LimitedTimeStretch(m_setup.Prefs->TimeStretch());
    parameters.SequenceMs = limited.SequenceLength;
    parameters.SeekWindowMs = limited.SeekWindow;
    parameters.OverlapMs = limited.OverlapLength;
    parameters.Engine = limited.Engine;
    m_player->SetParameters(parameters);
  });

  SetButtonState(ButtonState::Stopped);
  trbVolumeChange();
  ShowProgress(0);
}

PreviewPanel::~PreviewPanel() = default;

bool PreviewPanel::IsActive() const { return m_player && m_player->IsActive(); }

double PreviewPanel::PositionSeconds() const { return m_player ? m_player->PositionSeconds() : 0; }

double PreviewPanel::SliderVolume() const { return trbVolume->value() / 100.0; }

std::uint32_t PreviewPanel::TrackPosition() const { return std::uint32_t(std::max(0, trbTrackPos->value())); }

void PreviewPanel::SetButtonState(ButtonState state) {
  m_button = state;
  const ButtonLook& look = kLooks[int(state)];
  const QString caption = QString::fromLatin1(look.Caption);
  btPlayPause->setText(caption);
  btPlayPause->setProperty("tag", int(state));
  SetHint(btPlayPause, QString::fromLatin1(look.Hint));
  btPlayPause->setAccessibleName(caption);
  btPlayPause->setIcon(state == ButtonState::Playing
                           ? ThemeIcon(QStringLiteral("media-playback-pause"), QStringLiteral("pause.svg"))
                           : ThemeIcon(QStringLiteral("media-playback-start"), QStringLiteral("play.svg")));
}

void PreviewPanel::ShowProgress(std::uint32_t seconds) {
  const QString text = ProgressText(seconds, m_preview.Duration);
  laPreviewing->setText(text);
  trbTrackPos->setAccessibleDescription(text);
}

void PreviewPanel::LoadPreviewItem(const core::AudioFileItem& item) {
  m_preview.FileName = item.FilePath;
  m_preview.SampleRate = item.SampleRate;
  m_preview.Duration = item.Duration;
  m_state.SetCurrentFilePath(item.FilePath);
  m_speeds.SetTempoScalingValue(item.TempoScaling);
  m_speeds.SetPitchShiftingValue(item.PitchShifting);
  m_speeds.SetPlaybackRateValue(item.PlaybackRate);
  trbTrackPos->setEnabled(false);
  MoveSliderAsProgram(m_state.ValueInitOnly, trbTrackPos, 0);
  trbTrackPos->setMaximum(int(std::min<std::uint32_t>(m_preview.Duration, INT32_MAX)));
  ShowProgress(0);
  SetButtonState(ButtonState::Stopped);
}

void PreviewPanel::ClearPreviewItem() {
  m_preview.FileName.clear();
  m_state.SetCurrentFilePath({});
}

void PreviewPanel::btPlayPauseClick() {
  switch (m_button) {
    case ButtonState::Stopped: Start(); break;
    case ButtonState::Playing:
      tmrProgress.stop();
      if (m_player) m_player->Pause();
      tmrProgressTimer();
      SetButtonState(ButtonState::Paused);
      break;
    case ButtonState::Paused:
      if (m_player) m_player->Play();
      SetButtonState(ButtonState::Playing);
      tmrProgress.start();
      break;
  }
}

void PreviewPanel::Start() {
  if (m_preview.FileName.isEmpty()) return;
  // A fading player of the file before is done with; the new one replaces it.
  m_player.reset();
  audio::OpenResult opened = audio::DecodingStream::Open(m_preview.FileName);
  if (!opened.Stream) {
    if (m_setup.Messages) {
      m_setup.Messages->ShowMessage(core::MessageKind::Error,
                                    core::Message(core::MessageId::CannotStartPlayback).arg(m_preview.FileName));
    }
    return;
  }
  std::unique_ptr<audio::TempoStream> stream = audio::TempoStream::Create(std::move(opened.Stream));
  if (!stream) {
    if (m_setup.Messages) {
      m_setup.Messages->ShowMessage(core::MessageKind::Error, core::Message(core::MessageId::CannotCreateTempoStream));
    }
    return;
  }
  audio::StretchParameters parameters = stream->Parameters();
  parameters.TempoPercent = m_speeds.GetTempoScalingValue();
  parameters.PitchSemitones = m_speeds.GetPitchShiftingValue();
  const double rate = m_speeds.GetPlaybackRateValue();
  if (rate != 0) parameters.RateHz = double(audio::PlaybackFrequency(m_preview.SampleRate, rate));
  parameters.PreventClick = true;
  if (m_setup.Prefs) {
    const core::TimeStretchSettings limited = audio::LimitedTimeStretch(m_setup.Prefs->TimeStretch());
    parameters.SequenceMs = limited.SequenceLength;
    parameters.SeekWindowMs = limited.SeekWindow;
    parameters.OverlapMs = limited.OverlapLength;
    parameters.Engine = limited.Engine;
  }
  stream->SetParameters(parameters);
  std::unique_ptr<audio::AudioOutput> output = m_setup.Output ? m_setup.Output() : audio::CreateSdlAudioOutput();
  audio::PlaybackOpenResult created = audio::Playback::Create(std::move(stream), std::move(output));
  if (!created.Player) {
    if (m_setup.Messages) {
      m_setup.Messages->ShowMessage(core::MessageKind::Error,
                                    core::Message(core::MessageId::PlaybackDeviceMissing).arg(created.Detail));
    }
    return;
  }
  m_player = std::move(created.Player);
  const bool fadeIn = m_preview.Duration > 0;
  m_player->SetVolume(fadeIn ? 0 : SliderVolume());
  m_player->Play();
  if (fadeIn) m_player->SlideVolume(SliderVolume(), kFadeMs);
  SetButtonState(ButtonState::Playing);
  trbTrackPos->setEnabled(true);
  tmrProgress.start();
  tmrStopDetection.start();
}

void PreviewPanel::btStopClick() {
  tmrProgress.stop();
  if (m_player) m_player->SlideVolume(-1, kFadeMs);
}

void PreviewPanel::StopIfActive() {
  if (IsActive()) btStopClick();
}

void PreviewPanel::StopBeforeConversion() {
  if (!IsActive()) return;
  btStopClick();
  // The fade is the player's; a conversion that starts right after should not be heard
  // over it, so wait for the fade, but never long.
  QElapsedTimer waited;
  waited.start();
  while (IsActive() && waited.elapsed() < kFadeMs * 3) QThread::msleep(5);
}

void PreviewPanel::tmrProgressTimer() {
  if (!m_player) return;
  const std::uint32_t seconds = std::uint32_t(std::max<std::int64_t>(0, core::RoundHalfEven(m_player->PositionSeconds())));
  ShowProgress(seconds);
  MoveSliderAsProgram(m_state.ValueInitOnly, trbTrackPos, int(seconds));
}

void PreviewPanel::tmrStopDetectionTimer() {
  const bool lost = m_player && m_player->OutputLost();
  if (IsActive() && !lost) return;
  tmrProgress.stop();
  tmrStopDetection.stop();
  m_player.reset();
  trbTrackPos->setEnabled(false);
  MoveSliderAsProgram(m_state.ValueInitOnly, trbTrackPos, 0);
  trbTrackPos->setMaximum(int(std::min<std::uint32_t>(m_preview.Duration, INT32_MAX)));
  ShowProgress(0);
  SetButtonState(ButtonState::Stopped);
  // Last, with the timers off: the box turns the event loop, which must find nothing to redo.
  if (lost && m_setup.Messages) {
    m_setup.Messages->ShowMessage(core::MessageKind::Error, core::Message(core::MessageId::PlaybackDeviceLost));
  }
}

void PreviewPanel::trbTrackPosChange() {
  if (m_state.ValueInitOnly) {
    m_state.ValueInitOnly = false;
    return;
  }
  if (m_player) m_player->Seek(double(TrackPosition()));
  ShowProgress(TrackPosition());
}

void PreviewPanel::trbVolumeChange() {
  const QString caption = QStringLiteral("Volume: %1%").arg(trbVolume->value());
  laVolume->setText(caption);
  trbVolume->setAccessibleName(caption);
  if (m_state.ValueInitOnly) {
    m_state.ValueInitOnly = false;
    return;
  }
  if (IsActive()) m_player->SetVolume(SliderVolume());
}

void PreviewPanel::LiveTempo(double percent) {
  if (!IsActive()) return;
  audio::Adjust(*m_player, [&](audio::StretchParameters& p) { p.TempoPercent = percent; });
}

void PreviewPanel::LivePitch(double semitones) {
  if (!IsActive()) return;
  audio::Adjust(*m_player, [&](audio::StretchParameters& p) { p.PitchSemitones = semitones; });
}

void PreviewPanel::LiveRate(double percent) {
  if (!IsActive()) return;
  const double hz = double(audio::PlaybackFrequency(m_preview.SampleRate, percent));
  audio::Adjust(*m_player, [&](audio::StretchParameters& p) { p.RateHz = hz; });
}

void PreviewPanel::LiveReset() {
  if (!IsActive()) return;
  const double hz = double(m_preview.SampleRate);
  audio::Adjust(*m_player, [&](audio::StretchParameters& p) {
    p.TempoPercent = 0;
    p.PitchSemitones = 0;
    p.RateHz = hz;
  });
}

}  // namespace vt::ui
