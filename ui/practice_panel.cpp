#include "ui/practice_panel.h"

#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "ui/panel_state.h"
#include "ui/preview_panel.h"
#include "ui/waveform_view.h"

namespace vt::ui {

namespace {
// The play head moves smoothly enough at this rate and costs nothing while nothing plays.
constexpr int kHeadMs = 50;
constexpr int kSkipSeconds = 5;
}  // namespace

PracticePanel::PracticePanel(PanelState& state, PreviewPanel& preview, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_preview(preview),
      m_loader(4096),
      m_keys([this](TransportKeys::Key key) { HandleKey(key); }) {
  setObjectName(QStringLiteral("pnPractice"));
  pbWaveform = new WaveformView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pbWaveform);

  m_trackPos = preview.findChild<QSlider*>(QStringLiteral("trbTrackPos"));
  // Directly above the position slider.
  if (auto* box = qobject_cast<QBoxLayout*>(preview.layout())) {
    const int at = m_trackPos ? box->indexOf(m_trackPos) : -1;
    box->insertWidget(at < 0 ? 0 : at, this);
  }

  // The keys stand beside the buttons they stand in for, for screen readers and the status bar.
  for (const char* name : {"btPlayPause", "btStop"}) {
    if (auto* w = preview.findChild<QWidget*>(QString::fromLatin1(name))) {
      w->setAccessibleDescription(QStringLiteral("Keys: Space play/pause, Left/Right 5 s back/forward, Home to the start"));
    }
  }
  connect(&m_loader, &audio::WaveformLoader::Ready, this, &PracticePanel::ShowOverview);
  // Queued: the preview panel loads the newly selected item in its own slot first.
  connect(&state, &PanelState::SelectionChanged, this, &PracticePanel::FollowCurrentFile, Qt::QueuedConnection);
  connect(pbWaveform, &WaveformView::SeekRequested, this, &PracticePanel::SeekTo);
  m_headTimer.setInterval(kHeadMs);
  connect(&m_headTimer, &QTimer::timeout, this, &PracticePanel::FollowPlayHead);
  m_headTimer.start();
  FollowCurrentFile();
}

PracticePanel::~PracticePanel() = default;

void PracticePanel::FollowCurrentFile() {
  const QString& path = m_preview.State().FileName;
  if (path == m_file) return;
  m_file = path;
  pbWaveform->Clear();
  m_loader.Load(path);
}

void PracticePanel::ShowOverview(const QString& path, const std::vector<core::PeakRange>& columns,
                                 double lengthSeconds) {
  if (path != m_file) return;
  pbWaveform->SetColumns(columns, lengthSeconds);
  Q_EMIT OverviewReady(path);
}

void PracticePanel::FollowPlayHead() {
  if (m_preview.State().FileName != m_file) FollowCurrentFile();
  if (m_preview.IsActive()) {
    pbWaveform->SetPlayHead(m_preview.PositionSeconds());
  } else {
    pbWaveform->SetPlayHead(std::nullopt);
  }
}

void PracticePanel::AddKeyScope(QWidget* scope) { m_keys.AddScope(scope); }

void PracticePanel::HandleKey(TransportKeys::Key key) {
  using Key = TransportKeys::Key;
  switch (key) {
    case Key::PlayPause: m_preview.btPlayPauseClick(); break;
    case Key::SkipBack:
    case Key::SkipForward: {
      if (!m_preview.IsActive()) break;
      const double step = key == Key::SkipBack ? -kSkipSeconds : kSkipSeconds;
      const double target = std::clamp(std::round(m_preview.PositionSeconds()) + step, 0.0,
                                       m_trackPos ? double(m_trackPos->maximum()) : 0.0);
      SeekTo(target);
      break;
    }
    case Key::ToStart:
      if (m_preview.IsActive()) SeekTo(0);
      break;
    default: break;
  }
}

void PracticePanel::SeekTo(double seconds) {
  // Through the position slider, so the preview seeks exactly as when the slider is moved.
  if (!m_trackPos || !m_trackPos->isEnabled()) return;
  m_trackPos->setValue(int(std::lround(seconds)));
  pbWaveform->SetPlayHead(seconds);
}

}  // namespace vt::ui
