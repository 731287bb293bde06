#pragma once
// Practice tools over the preview: the waveform overview of the current file above the position
// slider (loaded in the background, the play head following the sound, a click seeks). It puts
// itself into the preview panel's layout and drives the preview only through its public
// controls, so the preview works the same without it. GUI thread.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

#include "audio/waveform_loader.h"
#include "core/waveform_overview.h"
#include "ui/transport_keys.h"

class QSlider;

namespace vt::ui {

class PanelState;
class PreviewPanel;
class WaveformView;

class PracticePanel : public QWidget {
  Q_OBJECT

 public:
  PracticePanel(PanelState& state, PreviewPanel& preview, QWidget* parent = nullptr);
  ~PracticePanel() override;

  [[nodiscard]] WaveformView* Waveform() const { return pbWaveform; }
  [[nodiscard]] const QString& OverviewFile() const { return m_file; }
  [[nodiscard]] bool IsLoadingOverview() const { return m_loader.IsLoading(); }

  // The transport keys work while the focus is within scope (the list, the speed tab).
  void AddKeyScope(QWidget* scope);
  void HandleKey(TransportKeys::Key key);

 Q_SIGNALS:
  // The overview of the current file is shown (empty when it could not be decoded).
  void OverviewReady(const QString& path);

 private:
  void FollowCurrentFile();
  void ShowOverview(const QString& path, const std::vector<core::PeakRange>& columns, double lengthSeconds);
  void FollowPlayHead();
  void SeekTo(double seconds);

  PanelState& m_state;
  PreviewPanel& m_preview;
  QSlider* m_trackPos = nullptr;
  WaveformView* pbWaveform = nullptr;
  audio::WaveformLoader m_loader;
  TransportKeys m_keys;
  QTimer m_headTimer;
  QString m_file;
};

}  // namespace vt::ui
