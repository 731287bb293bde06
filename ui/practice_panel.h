#pragma once
// Practice tools over the preview: the waveform overview of the current file above the position
// slider (loaded in the background, the play head following the sound, a click seeks, a drag
// selects a loop, zoomed and made taller as the user likes), the A-B loop with its buttons,
// markers, named loops, the tempo trainer (a step toward a target tempo at the loop's wraps),
// the count-in, and the file's practised speeds, all kept per file while the program runs and,
// unless the user turns it off, in the per-user loop store across runs. It puts
// itself into the preview panel's layout and drives the preview only through its public
// controls, so the preview works the same without it. GUI thread.

#include <QHash>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "audio/count_in.h"
#include "audio/waveform_loader.h"
#include "core/loop_points.h"
#include "core/loop_store.h"
#include "core/practice_record.h"
#include "core/waveform_overview.h"
#include "ui/transport_keys.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSettings;
class QSlider;
class QSpinBox;
class QToolButton;

namespace vt::ui {

class OverviewGrip;
class PanelState;
class PreviewPanel;
class TempoBox;
class WaveformView;

using core::LoopPoints;

class PracticePanel : public QWidget {
  Q_OBJECT

 public:
  // storePaths: where loops are kept across runs (the user's own folders unless a test says).
  // layoutPath: the window's small settings file that keeps the overview's height (group
  // "practice"); empty keeps nothing.
  PracticePanel(PanelState& state, PreviewPanel& preview, QWidget* parent = nullptr,
                core::LoopStorePaths storePaths = core::LoopStorePaths::ForUser(),
                const QString& layoutPath = DefaultLayoutPath());
  [[nodiscard]] static QString DefaultLayoutPath();
  ~PracticePanel() override;

  [[nodiscard]] WaveformView* Waveform() const { return pbWaveform; }
  [[nodiscard]] const QString& OverviewFile() const { return m_file; }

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

  // The current BPM of the file (before the speed changes), or none; the count-in then counts
  // one bar of four at it, else four clicks a second apart.
  using BpmSource = std::function<std::optional<double>()>;
  void SetBpmSource(BpmSource source);
  // The BPM source's answer has changed: the count-in is timed again.
  void RetimeCountIn();

  // Markers of the current file, in the order of their positions.
  [[nodiscard]] const std::vector<core::Marker>& Markers() const { return m_marks.Markers; }
  void AddMarker();  // at the position heard
  void RenameMarker(std::size_t index, const QString& name);
  void RemoveMarker(std::size_t index);
  // To the previous or next marker from the position heard.
  void JumpToMarker(bool next);

  // Named loops of the current file.
  [[nodiscard]] const std::vector<core::NamedLoop>& NamedLoops() const { return m_marks.Loops; }
  // Keeps the current A-B under the name (an empty name gets "Loop N"); nothing without one.
  void SaveLoop(const QString& name);
  // Makes a named loop the A-B loop, on, and plays from its A while the preview runs.
  void RecallNamedLoop(std::size_t index);
  void RemoveNamedLoop(std::size_t index);
  // The markers and named loops to and from the exchange file beside the audio file.
  bool ExportMarks();
  bool ImportMarks();

  // The tempo trainer of the current file; on, it sets the start tempo and steps at the wraps.
  [[nodiscard]] const core::TrainerSettings& Trainer() const { return m_marks.Trainer; }
  void SetTrainer(const core::TrainerSettings& settings);
  // Passes of the loop counted by the trainer since it was turned on.
  [[nodiscard]] long long TrainerPasses() const { return m_passes; }

  // The "Count-in" box: a bar of clicks before each pass of the loop and before Play from A.
  void SetCountIn(bool on);
  [[nodiscard]] std::optional<audio::CountInBeat> CountInBeatFor(double tempoPercent) const;

  [[nodiscard]] OverviewGrip* Grip() const { return m_grip; }
  // The named loops, markers, count-in and trainer, folded away or shown (kept between runs).
  void ShowTools(bool shown);

 Q_SIGNALS:
  // The overview of the current file is shown (empty when it could not be decoded).
  void OverviewReady(const QString& path);
  // A loop could not be kept across runs (the reason, for the status bar).
  void StoreFailed(const QString& reason);
  // What an export or import did, for the status bar.
  void StatusMessage(const QString& text);

 private:
  void FollowCurrentFile();
  void ShowOverview(const QString& path, const std::vector<core::PeakRange>& columns, double lengthSeconds);
  void FollowPlayHead();
  void SeekTo(double seconds);
  void ApplyLoop();
  // The user changed the loop: shown, applied and kept.
  void LoopChanged();
  [[nodiscard]] double HeardSeconds() const;
  [[nodiscard]] core::PracticeRecord Record() const;
  void KeepRecord();
  void ShowMarks();
  void ShowTrainer();
  void TrainerFromControls();
  void FollowTrainer();
  void StepTempo(double percent);
  void ListRowsInserted(int first, int last);
  void ListDataChanged(int first, int last);
  void ApplyCountIn();
  // The file's beats per minute as heard with its tempo unchanged (the rate counts), for the
  // trainer's fields.
  [[nodiscard]] std::optional<double> HeardBpmAtTheOwnTempo() const;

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
  // The current file's markers, named loops, trainer and speeds (its Loop is m_loop), and
  // those of the files seen while the program runs.
  core::PracticeRecord m_marks;
  QHash<QString, core::PracticeRecord> m_records;
  core::LoopStore m_store;
  std::unique_ptr<QSettings> m_layout;
  BpmSource m_bpm;
  bool m_countIn = false;
  // The trainer: the passes it has counted, and the wraps of which player it has seen.
  long long m_passes = 0;
  const void* m_trainerPlayer = nullptr;
  std::uint64_t m_trainerWraps = 0;
  OverviewGrip* m_grip = nullptr;
  QToolButton* tbPracticeTools = nullptr;
  QWidget* m_tools = nullptr;
  QPushButton* btAddMarker = nullptr;
  QPushButton* btSaveLoop = nullptr;
  QPushButton* btRemoveNamedLoop = nullptr;
  QListWidget* lstNamedLoops = nullptr;
  QPushButton* btExportMarks = nullptr;
  QPushButton* btImportMarks = nullptr;
  QCheckBox* chbCountIn = nullptr;
  QCheckBox* chbTrainer = nullptr;
  TempoBox* spnTrainerStart = nullptr;
  QDoubleSpinBox* spnTrainerStep = nullptr;
  TempoBox* spnTrainerTarget = nullptr;
  QSpinBox* spnTrainerEvery = nullptr;
  QCheckBox* chbTrainerRepeat = nullptr;
  QPushButton* btSetA = nullptr;
  QPushButton* btSetB = nullptr;
  QPushButton* btLoop = nullptr;
  QPushButton* btClearLoop = nullptr;
  QLabel* laLoop = nullptr;
  QCheckBox* chbRememberLoops = nullptr;
};

}  // namespace vt::ui
