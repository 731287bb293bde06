#include "ui/practice_panel.h"

#include <QCoreApplication>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/panel_state.h"
#include "ui/preview_panel.h"
#include "ui/waveform_view.h"
#include "ui/widget_texts.h"

namespace vt::ui {

namespace {
// The play head moves smoothly enough at this rate and costs nothing while nothing plays.
constexpr int kHeadMs = 50;
constexpr int kSkipSeconds = 5;
// The shortest loop: shorter ones are a slip of the mouse.
constexpr double kShortestLoop = 0.05;

QString ClockText(double seconds) {
  if (seconds < 0) return QStringLiteral("-");
  const auto tenths = std::int64_t(std::llround(seconds * 10));
  return QStringLiteral("%1:%2.%3")
      .arg(tenths / 600)
      .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
      .arg(tenths % 10);
}

}  // namespace

PracticePanel::PracticePanel(PanelState& state, PreviewPanel& preview, QWidget* parent,
                             core::LoopStorePaths storePaths)
    : QWidget(parent),
      m_state(state),
      m_preview(preview),
      m_loader(4096),
      m_keys([this](TransportKeys::Key key) { HandleKey(key); }),
      m_store(std::move(storePaths)) {
  setObjectName(QStringLiteral("pnPractice"));
  pbWaveform = new WaveformView(this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(pbWaveform);
  btSetA = NamedButton("btSetA", QCoreApplication::translate("vt::ui", "Set A"), QCoreApplication::translate("vt::ui", "Start the loop at the position heard ([)"), this);
  btSetB = NamedButton("btSetB", QCoreApplication::translate("vt::ui", "Set B"), QCoreApplication::translate("vt::ui", "End the loop at the position heard (])"), this);
  btLoop = NamedButton("btLoop", QCoreApplication::translate("vt::ui", "Loop"), QCoreApplication::translate("vt::ui", "Play the stretch from A to B again and again (L)"), this);
  btLoop->setCheckable(true);
  btClearLoop = NamedButton("btClearLoop", QCoreApplication::translate("vt::ui", "Clear Loop"), QCoreApplication::translate("vt::ui", "Forget A and B (Shift+L)"), this);
  laLoop = new QLabel(this);
  laLoop->setObjectName(QStringLiteral("laLoop"));
  chbRememberLoops = new QCheckBox(QCoreApplication::translate("vt::ui", "Remember loops"), this);
  chbRememberLoops->setObjectName(QStringLiteral("chbRememberLoops"));
  chbRememberLoops->setAccessibleName(QCoreApplication::translate("vt::ui", "Remember loops"));
  SetHint(chbRememberLoops, QCoreApplication::translate("vt::ui", "Keep each file's loop for the next time the program runs"));
  chbRememberLoops->setChecked(m_store.IsEnabled());
  // Two rows of two, so the loop adds no width to the narrow speed tab.
  auto* loopRow = new QGridLayout();
  loopRow->addWidget(btSetA, 0, 0);
  loopRow->addWidget(btSetB, 0, 1);
  loopRow->addWidget(btLoop, 1, 0);
  loopRow->addWidget(btClearLoop, 1, 1);
  loopRow->addWidget(laLoop, 2, 0, 1, 2, Qt::AlignHCenter);
  loopRow->addWidget(chbRememberLoops, 3, 0, 1, 2);
  layout->addLayout(loopRow);
  connect(btSetA, &QPushButton::clicked, this, &PracticePanel::SetA);
  connect(btSetB, &QPushButton::clicked, this, &PracticePanel::SetB);
  // Its state, whatever changed it: a click, a key, or an assistive tool's toggle.
  connect(btLoop, &QPushButton::toggled, this, &PracticePanel::SetLoopOn);
  connect(btClearLoop, &QPushButton::clicked, this, &PracticePanel::ClearLoop);
  connect(pbWaveform, &WaveformView::LoopSelected, this, &PracticePanel::SelectLoop);
  connect(chbRememberLoops, &QCheckBox::toggled, this, &PracticePanel::SetRememberLoops);

  m_trackPos = preview.findChild<QSlider*>(QStringLiteral("trbTrackPos"));
  // Directly above the position slider.
  if (auto* box = qobject_cast<QBoxLayout*>(preview.layout())) {
    const int at = m_trackPos ? box->indexOf(m_trackPos) : -1;
    box->insertWidget(at < 0 ? 0 : at, this);
  }
  // Tab reads the loop row where it stands: the preview's own controls move after it.
  QWidget* previous = btClearLoop;
  QWidget::setTabOrder(btSetA, btSetB);
  QWidget::setTabOrder(btSetB, btLoop);
  QWidget::setTabOrder(btLoop, btClearLoop);
  QWidget::setTabOrder(btClearLoop, chbRememberLoops);
  previous = chbRememberLoops;
  for (const char* name : {"trbTrackPos", "btPlayPause", "btStop", "trbVolume"}) {
    if (auto* w = preview.findChild<QWidget*>(QString::fromLatin1(name))) {
      QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }

  // The keys stand beside the buttons they stand in for, for screen readers and the status bar.
  for (const char* name : {"btPlayPause", "btStop"}) {
    if (auto* w = preview.findChild<QWidget*>(QString::fromLatin1(name))) {
      w->setAccessibleDescription(QCoreApplication::translate("vt::ui", "Keys: Space play/pause, Left/Right 5 s back/forward, Home to the start"));
    }
  }
  connect(&m_loader, &audio::WaveformLoader::Ready, this, &PracticePanel::ShowOverview);
  // Queued: the preview panel loads the newly selected item in its own slot first.
  connect(&state, &PanelState::SelectionChanged, this, &PracticePanel::FollowCurrentFile, Qt::QueuedConnection);
  connect(pbWaveform, &WaveformView::SeekRequested, this, &PracticePanel::SeekTo);
  m_headTimer.setInterval(kHeadMs);
  connect(&m_headTimer, &QTimer::timeout, this, &PracticePanel::FollowPlayHead);
  m_headTimer.start();
  ApplyLoop();
  FollowCurrentFile();
}

PracticePanel::~PracticePanel() = default;

void PracticePanel::FollowCurrentFile() {
  const QString& path = m_preview.State().FileName;
  if (path == m_file) return;
  if (!m_file.isEmpty()) m_loops.insert(m_file, m_loop);
  m_file = path;
  pbWaveform->Clear();
  const auto known = m_loops.constFind(path);
  m_loop = known != m_loops.cend() ? *known : m_store.Find(path).value_or(LoopPoints{});
  ApplyLoop();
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
  } else if (m_preview.StartSeconds() > 0) {
    pbWaveform->SetPlayHead(m_preview.StartSeconds());  // where Play will start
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
      const double step = key == Key::SkipBack ? -kSkipSeconds : kSkipSeconds;
      if (!m_preview.IsActive()) {
        m_preview.MoveStartPosition(m_preview.StartSeconds() + step);  // where Play will start
        break;
      }
      const double end = m_trackPos ? double(m_trackPos->maximum()) : 0.0;
      SeekTo(std::clamp(m_preview.PositionSeconds() + step, 0.0, end));
      break;
    }
    case Key::ToStart: {
      const double start = m_loop.On && m_loop.IsComplete() ? m_loop.A : 0;
      if (m_preview.IsActive()) {
        SeekTo(start);
      } else {
        m_preview.MoveStartPosition(start);
      }
      break;
    }
    case Key::SetA: SetA(); break;
    case Key::SetB: SetB(); break;
    case Key::ToggleLoop: SetLoopOn(!m_loop.On); break;
    case Key::ClearLoop: ClearLoop(); break;
  }
}

// Stopped, the place Play will start from (moved with the arrow keys) stands for it.
double PracticePanel::HeardSeconds() const {
  return m_preview.IsActive() ? m_preview.PositionSeconds() : m_preview.StartSeconds();
}

void PracticePanel::SetA() {
  if (m_file.isEmpty()) return;
  m_loop.A = HeardSeconds();
  if (m_loop.B >= 0 && m_loop.B < m_loop.A + kShortestLoop) m_loop.B = -1;
  LoopChanged();
}

void PracticePanel::SetB() {
  if (m_file.isEmpty()) return;
  const double heard = HeardSeconds();
  if (heard < std::max(0.0, m_loop.A) + kShortestLoop) return;
  if (m_loop.A < 0) m_loop.A = 0;
  m_loop.B = heard;
  m_loop.On = true;  // B closes the loop: what one sets it for
  LoopChanged();
}

void PracticePanel::SetLoopOn(bool on) {
  m_loop.On = on && m_loop.IsComplete();
  LoopChanged();
}

void PracticePanel::ClearLoop() {
  m_loop = {};
  LoopChanged();
}

void PracticePanel::SelectLoop(double a, double b) {
  if (m_file.isEmpty() || b < a + kShortestLoop) return;
  m_loop = {a, b, true};
  LoopChanged();
}

void PracticePanel::SetRememberLoops(bool on) {
  chbRememberLoops->setChecked(on);
  if (on == m_store.IsEnabled()) return;
  QString reason;
  if (!m_store.SetEnabled(on, &reason)) Q_EMIT StoreFailed(reason);
  // The loop one sees is what comes back next time; none set leaves one kept earlier alone.
  if (on && !m_loop.IsEmpty() && !m_store.Remember(m_file, m_loop, &reason)) Q_EMIT StoreFailed(reason);
}

void PracticePanel::LoopChanged() {
  ApplyLoop();
  QString reason;
  if (!m_store.Remember(m_file, m_loop, &reason)) Q_EMIT StoreFailed(reason);
}

void PracticePanel::ApplyLoop() {
  const bool on = m_loop.On && m_loop.IsComplete();
  m_preview.SetLoop(on ? m_loop.A : 0, on ? m_loop.B : 0);
  pbWaveform->SetLoop(m_loop.A >= 0 ? std::optional<double>(m_loop.A) : std::nullopt,
                      m_loop.B >= 0 ? std::optional<double>(m_loop.B) : std::nullopt, on);
  {
    const QSignalBlocker showingOnly(btLoop);
    btLoop->setChecked(on);
  }
  btLoop->setEnabled(m_loop.IsComplete());
  btClearLoop->setEnabled(m_loop.A >= 0 || m_loop.B >= 0);
  const QString text = QCoreApplication::translate("vt::ui", "A %1  B %2").arg(ClockText(m_loop.A), ClockText(m_loop.B));
  laLoop->setText(text);
  laLoop->setAccessibleName(QCoreApplication::translate("vt::ui", "Loop: ") + text);
  if (!m_file.isEmpty()) m_loops.insert(m_file, m_loop);
}

void PracticePanel::SeekTo(double seconds) {
  if (!m_trackPos || !m_trackPos->isEnabled()) return;
  m_preview.SeekTo(seconds);
  pbWaveform->SetPlayHead(seconds);
}

}  // namespace vt::ui
