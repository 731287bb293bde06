#include "audio/preview_controller.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <cmath>

#include "audio/decoding_stream.h"
#include "audio/playback.h"
#include "audio/tempo_stream.h"
#include "core/message_table.h"
#include "core/number_text.h"

namespace vt::audio {

namespace {

constexpr int kProgressMs = 300;
constexpr int kStopDetectionMs = 100;
constexpr int kFadeMs = 100;

}  // namespace

PreviewController::PreviewController(OutputFactory outputFactory, QObject* parent)
    : QObject(parent), m_outputFactory(std::move(outputFactory)) {
  m_progressTimer.setInterval(kProgressMs);
  m_stopDetectionTimer.setInterval(kStopDetectionMs);
  connect(&m_progressTimer, &QTimer::timeout, this, &PreviewController::ProgressTick);
  connect(&m_stopDetectionTimer, &QTimer::timeout, this, &PreviewController::StopDetectionTick);
}

PreviewController::~PreviewController() = default;

void PreviewController::Load(const QString& filePath, std::uint32_t sampleRate, std::uint32_t durationSeconds) {
  if (filePath != m_item.FileName) ForgetPauses();
  m_item = {filePath, sampleRate, durationSeconds};
}

void PreviewController::Unload() {
  ForgetPauses();
  m_item.FileName.clear();
}

void PreviewController::ForgetPauses() {
  m_pauseScan.reset();
  m_pauseMap.reset();
}

void PreviewController::SetPauseShortening(std::optional<PauseSettings> settings) {
  if (settings == m_pauseSettings) return;
  m_pauseSettings = settings;
  ForgetPauses();
  if (!IsActive()) return;
  if (settings) {
    m_pauseScan = std::make_unique<PauseScan>(m_item.FileName, *settings);
  } else {
    m_player->SetPauseMap({});
  }
}

void PreviewController::TakePauses() {
  if (!m_pauseScan) return;
  std::optional<PauseMap> found = m_pauseScan->Take();
  if (!found) return;
  m_pauseScan.reset();
  m_pauseMap = std::move(found);
  if (IsActive()) m_player->SetPauseMap(*m_pauseMap);
}

bool PreviewController::IsActive() const { return m_player && m_player->IsActive(); }

StretchParameters PreviewController::ParametersFor(const core::SpeedValues& speeds) const {
  StretchParameters p = StretchParametersFor(speeds, m_timeStretch, m_streamRate);
  p.PreventClick = true;
  return p;
}

core::Result<void> PreviewController::Start(const core::SpeedValues& speeds,
                                            const core::TimeStretchSettings& settings, double fromSeconds) {
  // A stream still fading from before is replaced at once.
  m_progressTimer.stop();
  m_stopDetectionTimer.stop();
  m_player.reset();
  m_tailHeard = false;
  SetState(PlayState::Stopped);

  auto opened = DecodingStream::Open(m_item.FileName);
  if (!opened) return core::Failure{core::Message(core::MessageId::CannotStartPlayback).arg(m_item.FileName)};
  std::unique_ptr<TempoStream> stream = TempoStream::Create(std::move(opened).Value());
  if (!stream) return core::Failure{core::Message(core::MessageId::CannotCreateTempoStream)};
  // Cuts known already are there from the first block; otherwise they are looked for now and
  // taken while it plays.
  TakePauses();
  if (m_pauseMap) {
    stream->SetPauseMap(*m_pauseMap);
  } else if (m_pauseSettings && !m_pauseScan) {
    m_pauseScan = std::make_unique<PauseScan>(m_item.FileName, *m_pauseSettings);
  }
  // Before the playback exists, so that the first block heard is already from there.
  if (fromSeconds > 0) stream->Seek(fromSeconds);
  stream->SetCountIn(m_countIn);
  // Play from A: the pass is counted in as every later one is.
  constexpr double kAtStart = 0.05;
  const bool countIn = m_countIn && m_loopEnd > m_loopStart && std::abs(fromSeconds - m_loopStart) < kAtStart;
  if (countIn) stream->CountInNow();

  // The item's own rate is what its values are measured against; the stream's, should the
  // item not know it.
  m_streamRate = m_item.SampleRate > 0 ? m_item.SampleRate : std::uint32_t(stream->SampleRate());
  m_timeStretch = settings;
  m_speeds = speeds;
  // Given before the playback exists, so that its first block already has them.
  stream->SetParameters(ParametersFor(speeds));
  auto created = Playback::Create(std::move(stream), m_outputFactory ? m_outputFactory() : nullptr);
  if (!created) return core::Failure{core::Message(core::MessageId::PlaybackDeviceMissing).arg(created.Reason())};
  m_player = std::move(created).Value();
  m_player->SetLoop(m_loopStart, m_loopEnd);

  const double volume = m_volumePercent / 100.0;
  // A count-in begins with its own soft click, which a fade-in would swallow.
  const bool fadeIn = m_item.Duration > 0 && !countIn;
  m_player->SetVolume(fadeIn ? 0.0 : volume);
  // Asked for before the first block is played, the fade-in begins with the first sample
  // heard, however late this thread gets to it.
  if (fadeIn) m_player->SlideVolume(volume, kFadeMs);
  m_player->Play();
  SetState(PlayState::Playing);
  m_progressTimer.start();
  m_stopDetectionTimer.start();
  return {};
}

void PreviewController::Pause() {
  if (m_state != PlayState::Playing || !m_player) return;
  m_progressTimer.stop();
  m_player->Pause();
  ProgressTick();
  SetState(PlayState::Paused);
}

void PreviewController::Resume() {
  if (m_state != PlayState::Paused || !m_player) return;
  m_player->Play();
  SetState(PlayState::Playing);
  m_progressTimer.start();
}

void PreviewController::Stop() {
  m_progressTimer.stop();
  if (m_player) m_player->SlideVolume(-1, kFadeMs);
}

void PreviewController::StopAndWaitForFade() {
  if (!IsActive()) return;
  Stop();
  // The fade is the playback's own; wait for it, but never long.
  QElapsedTimer waited;
  waited.start();
  while (IsActive() && waited.elapsed() < kFadeMs * 3) QThread::msleep(5);
}

void PreviewController::Seek(double seconds) {
  if (m_player) m_player->Seek(seconds);
}

void PreviewController::SetVolume(int percent) {
  m_volumePercent = std::clamp(percent, 0, 100);
  if (IsActive()) m_player->SetVolume(m_volumePercent / 100.0);
}

void PreviewController::SetSpeeds(const core::SpeedValues& speeds) {
  if (!IsActive()) return;
  m_speeds = speeds;
  m_player->SetParameters(ParametersFor(speeds));
}

void PreviewController::SetTimeStretch(const core::TimeStretchSettings& settings) {
  m_timeStretch = settings;
  if (!IsActive()) return;
  // The speeds as they play; the settings as the one mapping makes them (speech's own windows).
  Adjust(*m_player, [&](StretchParameters& p) { ApplyTimeStretch(p, m_timeStretch); });
}

StretchParameters PreviewController::Parameters() const { return m_player ? m_player->Parameters() : StretchParameters{}; }

std::uint32_t PreviewController::PositionSeconds() const {
  return static_cast<std::uint32_t>(std::max<std::int64_t>(0, core::RoundHalfEven(ExactPositionSeconds())));
}

double PreviewController::ExactPositionSeconds() const { return m_player ? m_player->PositionSeconds() : 0.0; }

std::uint32_t PreviewController::Percent(std::uint32_t seconds, std::uint32_t duration) {
  return duration == 0 ? 0 : seconds * 100u / duration;
}

void PreviewController::SetState(PlayState state) {
  if (state == m_state) return;
  m_state = state;
  Q_EMIT StateChanged(state);
}

void PreviewController::ProgressTick() {
  TakePauses();
  if (m_player) Q_EMIT PositionChanged(PositionSeconds());
}

void PreviewController::StopDetectionTick() {
  // A device that went away leaves the playback active forever: that is an end too.
  if (!m_player) return;
  const bool lost = m_player->OutputLost();
  if (m_player->IsActive() && !lost) return;
  // The fade's (or the file's) last blocks are still in the device's and the sound server's
  // buffers when the player turns inactive: one more tick lets them be heard before closing.
  if (!lost && m_player->OutputRunning() && !m_tailHeard) {
    m_tailHeard = true;
    return;
  }
  m_tailHeard = false;
  m_progressTimer.stop();
  m_stopDetectionTimer.stop();
  m_player.reset();
  SetState(PlayState::Stopped);
  Q_EMIT Ended();
  // Last, with the timers off: a box shown from here turns the event loop, which must find
  // nothing to redo.
  if (lost) Q_EMIT DeviceLost(core::Message(core::MessageId::PlaybackDeviceLost));
}

void PreviewController::SetLoop(double startSeconds, double endSeconds) {
  m_loopStart = startSeconds;
  m_loopEnd = endSeconds;
  if (m_player) m_player->SetLoop(startSeconds, endSeconds);
}

void PreviewController::SetSpeedsAtWrap(const core::SpeedValues& speeds) {
  if (IsActive()) m_player->SetParametersAtWrap(ParametersFor(speeds));
}

void PreviewController::SetCountIn(std::optional<CountInBeat> beat) {
  m_countIn = beat;
  if (m_player) m_player->SetCountIn(beat);
}

std::uint64_t PreviewController::LoopWraps() const { return m_player ? m_player->WrapsDone() : 0; }

}  // namespace vt::audio
