#pragma once
// Practice tools over the preview: the waveform overview of the current file above the position
// slider (loaded in the background, the play head following the sound, a click seeks, a drag
// selects a loop), the A-B loop with its buttons, kept per file while the program runs and,
// unless the user turns it off, in the per-user loop store across runs. It puts
// itself into the preview panel's layout and drives the preview only through its public
// controls, so the preview works the same without it. GUI thread.

#include <QHash>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "audio/waveform_loader.h"
#include "core/loop_points.h"
#include "core/loop_store.h"
#include "core/waveform_overview.h"
#include "ui/transport_keys.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace vt::ui {

class PanelState;
class PreviewPanel;
class WaveformView;

using core::LoopPoints;

class PracticePanel : public QWidget {
  Q_OBJECT

 public:
  // storePaths: where loops are kept across runs (the user's own folders unless a test says).
  PracticePanel(PanelState& state, PreviewPanel& preview, QWidget* parent = nullptr,
                core::LoopStorePaths storePaths = core::LoopStorePaths::ForUser());
  ~PracticePanel() override;

  [[nodiscard]] WaveformView* Waveform() const { return pbWaveform; }
  [[nodiscard]] const QString& OverviewFile() const { return m_file; }
  [[nodiscard]] bool IsLoadingOverview() const { return m_loader.IsLoading(); }

  // The transport keys work while the focus is within scope (the list, the speed tab).
  void AddKeyScope(QWidget* scope);
  void HandleKey(TransportKeys::Key key);

  // The loop of the current file (kept per file while the program runs).
  [[nodiscard]] const LoopPoints& Loop() const { return m_loop; }
  void SetA();  // at the position heard
  void SetB();
  void SetLoopOn(bool on);
  void ClearLoop();
  void SelectLoop(double a, double b);  // both points, loop on
  // Whether loops are kept across runs (the "Remember loops" box).
  void SetRememberLoops(bool on);

 Q_SIGNALS:
  // The overview of the current file is shown (empty when it could not be decoded).
  void OverviewReady(const QString& path);
  // A loop could not be kept across runs (the reason, for the status bar).
  void StoreFailed(const QString& reason);

 private:
  void FollowCurrentFile();
  void ShowOverview(const QString& path, const std::vector<core::PeakRange>& columns, double lengthSeconds);
  void FollowPlayHead();
  void SeekTo(double seconds);
  void ApplyLoop();
  // The user changed the loop: shown, applied and kept.
  void LoopChanged();
  [[nodiscard]] double HeardSeconds() const;

  PanelState& m_state;
  PreviewPanel& m_preview;
  QSlider* m_trackPos = nullptr;
  WaveformView* pbWaveform = nullptr;
  audio::WaveformLoader m_loader;
  TransportKeys m_keys;
  QTimer m_headTimer;
  QString m_file;
  LoopPoints m_loop;
  QHash<QString, LoopPoints> m_loops;  // by file path, while the program runs
  core::LoopStore m_store;
  QPushButton* btSetA = nullptr;
  QPushButton* btSetB = nullptr;
  QPushButton* btLoop = nullptr;
  QPushButton* btClearLoop = nullptr;
  QLabel* laLoop = nullptr;
  QCheckBox* chbRememberLoops = nullptr;
};

}  // namespace vt::ui
