#include "ui/practice_panel.h"

#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "ui/panel_state.h"
#include "ui/preview_panel.h"
#include "ui/waveform_view.h"

namespace vt::ui {

namespace {
// The play head moves smoothly enough at this rate and costs nothing while nothing plays.
constexpr int kHeadMs = 50;
}  // namespace

PracticePanel::PracticePanel(PanelState& state, PreviewPanel& preview, QWidget* parent)
    : QWidget(parent), m_state(state), m_preview(preview), m_loader(4096) {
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

void PracticePanel::SeekTo(double seconds) {
  // Through the position slider, so the preview seeks exactly as when the slider is moved.
  if (!m_trackPos || !m_trackPos->isEnabled()) return;
  m_trackPos->setValue(int(std::lround(seconds)));
  pbWaveform->SetPlayHead(seconds);
}

}  // namespace vt::ui
