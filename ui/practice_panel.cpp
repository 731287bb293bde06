/*
 * Panel for practising a passage: an A-B loop, named loops, markers, a count-in and a tempo
 * trainer for the file in the preview. FollowCurrentFile swaps m_loop and m_marks when that file
 * changes, taking them from this run's maps first and from the store otherwise. The loop's setters
 * end in LoopChanged; changes to the marks are shown and then stored by KeepRecord. m_headTimer
 * drives FollowPlayHead, which moves the play head and lets FollowTrainer count the passes.
 * ApplyLoop, ShowTools, ShowTrainer and SetCountIn block the signals of the controls they set, so
 * showing a state does not count as a user's change.
 */
#include "ui/practice_panel.h"

#include <QCoreApplication>

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <type_traits>
#include <cmath>
#include <utility>

#include "core/bpm_estimate.h"
#include "core/file_list.h"
#include "core/file_name_bytes.h"
#include "core/file_system.h"
#include "core/message_table.h"
#include "core/preferences.h"
#include "core/speed_values.h"
#include "core/window_layout_file.h"
#include "ui/overview_grip.h"
#include "ui/panel_state.h"
#include "ui/preview_panel.h"
#include "ui/speed_panel.h"
#include "ui/tempo_box.h"
#include "ui/waveform_view.h"
#include "ui/widget_texts.h"

namespace vt::ui {

namespace {
// The play head moves smoothly enough at this rate and costs nothing while nothing plays.
constexpr int kHeadMs = 50;
constexpr int kSkipSeconds = 5;
// The shortest loop: shorter ones are a slip of the mouse.
constexpr double kShortestLoop = 0.05;

// The window's layout file keeps the overview's height under this group.
const QString kLayoutGroup = QStringLiteral("practice");
const QString kOverviewHeightKey = QStringLiteral("overviewHeight");
const QString kToolsShownKey = QStringLiteral("toolsShown");
// One bar of the count-in.
constexpr int kBeatsPerBar = 4;
// The tempo range the program accepts, percent.
constexpr double kSlowestTempo = -95;
constexpr double kFastestTempo = 5000;

template <typename Box = QDoubleSpinBox>
Box* PercentBox(const char* name, const QString& accessible, double low, double high, QWidget* parent) {
  auto* box = new Box(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setAccessibleName(accessible);
  box->setRange(low, high);
  box->setDecimals(1);
  // A tempo box writes its own unit, and the beats per minute beside it.
  if constexpr (std::is_same_v<Box, QDoubleSpinBox>) box->setSuffix(QStringLiteral(" %"));
  // The value is reported once typing is finished, not at each digit: on the way to 120 the
  // trainer would otherwise restart at 1 and at 12.
  box->setKeyboardTracking(false);
  return box;
}

// A negative time, which is a loop point not set, becomes a dash. Rounding to tenths comes before
// the split so that it carries: 59.96 s is 600 tenths, shown as 1:00.0 and not as 0:60.0.
QString ClockText(double seconds) {
  if (seconds < 0) return QStringLiteral("-");
  const auto tenths = std::int64_t(std::llround(seconds * 10));
  return QStringLiteral("%1:%2.%3")
      .arg(tenths / 600)
      .arg((tenths / 10) % 60, 2, 10, QLatin1Char('0'))
      .arg(tenths % 10);
}

}  // namespace

QString PracticePanel::DefaultLayoutPath() { return core::WindowLayoutFile(); }

// Builds the controls, restores the kept height and fold state, connects the signals and puts the
// panel into the preview's own layout. The order matters where a starting value is set before its
// signal is connected.
PracticePanel::PracticePanel(PanelState& state, PreviewPanel& preview, QWidget* parent,
                             core::LoopStorePaths storePaths, const QString& layoutPath)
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
  m_grip = new OverviewGrip(*pbWaveform, this);
  layout->addWidget(m_grip);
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
  // Set before toggled is connected below, so showing the store's setting does not run
  // SetRememberLoops.
  chbRememberLoops->setChecked(m_store.IsEnabled());
  // Two rows of two, so the loop adds no width to the narrow speed tab.
  auto* loopRow = new QGridLayout();
  loopRow->addWidget(btSetA, 0, 0);
  loopRow->addWidget(btSetB, 0, 1);
  loopRow->addWidget(btLoop, 1, 0);
  loopRow->addWidget(btClearLoop, 1, 1);
  loopRow->addWidget(laLoop, 2, 0, 1, 2, Qt::AlignHCenter);
  loopRow->addWidget(chbRememberLoops, 3, 0, 1, 2);

  // Named loops and markers.
  btSaveLoop = NamedButton("btSaveLoop", QCoreApplication::translate("vt::ui", "Save Loop"), QCoreApplication::translate("vt::ui", "Keep A-B under a name"), this);

  btRemoveNamedLoop = NamedButton("btRemoveNamedLoop", QCoreApplication::translate("vt::ui", "Remove"),
                                  QCoreApplication::translate("vt::ui", "Forget the named loop selected in the list (Delete)"), this);
  lstNamedLoops = new QListWidget(this);
  lstNamedLoops->setObjectName(QStringLiteral("lstNamedLoops"));
  lstNamedLoops->setAccessibleName(QCoreApplication::translate("vt::ui", "Named loops"));
  SetHint(lstNamedLoops, QCoreApplication::translate("vt::ui", "Click a loop, or press 1 to 9, to play it"));
  lstNamedLoops->setMaximumHeight(fontMetrics().height() * 5);
  auto* removeNamed = new QAction(lstNamedLoops);
  removeNamed->setShortcut(QKeySequence::Delete);
  // Delete works only while the list has the focus; a wider context would take the key away from
  // the number fields.
  removeNamed->setShortcutContext(Qt::WidgetShortcut);
  lstNamedLoops->addAction(removeNamed);
  btAddMarker = NamedButton("btAddMarker", QCoreApplication::translate("vt::ui", "Marker"), QCoreApplication::translate("vt::ui", "Drop a marker at the position heard (M)"), this);
  btExportMarks = NamedButton("btExportMarks", QCoreApplication::translate("vt::ui", "Export"),
                              QCoreApplication::translate("vt::ui", "Write the markers and named loops to a file beside the audio file"), this);
  btImportMarks = NamedButton("btImportMarks", QCoreApplication::translate("vt::ui", "Import"),
                              QCoreApplication::translate("vt::ui", "Take the markers and named loops from the file beside the audio file"), this);
  // Short captions for the narrow tab; the accessible names say what they act on.
  btRemoveNamedLoop->setAccessibleName(QCoreApplication::translate("vt::ui", "Remove named loop"));
  btExportMarks->setAccessibleName(QCoreApplication::translate("vt::ui", "Export markers and named loops"));
  btImportMarks->setAccessibleName(QCoreApplication::translate("vt::ui", "Import markers and named loops"));
  chbCountIn = new QCheckBox(QCoreApplication::translate("vt::ui", "Count-in"), this);
  chbCountIn->setObjectName(QStringLiteral("chbCountIn"));
  chbCountIn->setAccessibleName(QCoreApplication::translate("vt::ui", "Count-in"));
  SetHint(chbCountIn, QCoreApplication::translate("vt::ui", "One bar of clicks before each pass of the loop"));
  // The tools beyond the loop fold away, so the narrow tab stays short unless they are wanted.
  tbPracticeTools = new QToolButton(this);
  tbPracticeTools->setObjectName(QStringLiteral("tbPracticeTools"));
  tbPracticeTools->setText(QCoreApplication::translate("vt::ui", "Practice Tools"));
  tbPracticeTools->setAccessibleName(QCoreApplication::translate("vt::ui", "Practice tools"));
  SetHint(tbPracticeTools, QCoreApplication::translate("vt::ui", "Show or hide the named loops, markers, count-in and trainer"));
  tbPracticeTools->setCheckable(true);
  tbPracticeTools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbPracticeTools->setArrowType(Qt::RightArrow);
  tbPracticeTools->setAutoRaise(true);
  loopRow->addWidget(tbPracticeTools, 4, 0, 1, 2);
  m_tools = new QWidget(this);
  m_tools->setObjectName(QStringLiteral("pnPracticeTools"));
  auto* toolsRow = new QGridLayout(m_tools);
  toolsRow->setContentsMargins(0, 0, 0, 0);
  toolsRow->addWidget(btSaveLoop, 0, 0);
  toolsRow->addWidget(btRemoveNamedLoop, 0, 1);
  toolsRow->addWidget(lstNamedLoops, 1, 0, 1, 2);
  toolsRow->addWidget(btAddMarker, 2, 0);
  toolsRow->addWidget(chbCountIn, 2, 1);
  toolsRow->addWidget(btExportMarks, 3, 0);
  toolsRow->addWidget(btImportMarks, 3, 1);

  // The trainer.
  chbTrainer = new QCheckBox(QCoreApplication::translate("vt::ui", "Trainer"), this);
  chbTrainer->setObjectName(QStringLiteral("chbTrainer"));
  chbTrainer->setAccessibleName(QCoreApplication::translate("vt::ui", "Trainer"));
  SetHint(chbTrainer, QCoreApplication::translate("vt::ui", "Step the tempo toward the target as the loop repeats"));
  spnTrainerStart = PercentBox<TempoBox>("spnTrainerStart", QCoreApplication::translate("vt::ui", "Trainer start tempo"), kSlowestTempo, kFastestTempo, this);
  spnTrainerStep = PercentBox("spnTrainerStep", QCoreApplication::translate("vt::ui", "Trainer step"), 0.1, 100, this);
  spnTrainerTarget = PercentBox<TempoBox>("spnTrainerTarget", QCoreApplication::translate("vt::ui", "Trainer target tempo"), kSlowestTempo, kFastestTempo, this);
  // The boxes get a function to call, not a number, because the BPM may become known or change
  // later; RetimeCountIn then has them refresh their text.
  for (TempoBox* box : {spnTrainerStart, spnTrainerTarget}) box->SetBpmSource([this] { return HeardBpmAtTheOwnTempo(); });
  spnTrainerEvery = new QSpinBox(this);
  spnTrainerEvery->setObjectName(QStringLiteral("spnTrainerEvery"));
  spnTrainerEvery->setAccessibleName(QCoreApplication::translate("vt::ui", "Trainer passes per step"));
  spnTrainerEvery->setRange(1, 100);
  spnTrainerEvery->setPrefix(QCoreApplication::translate("vt::ui", "every "));
  spnTrainerEvery->setSuffix(QCoreApplication::translate("vt::ui", " passes"));
  spnTrainerEvery->setKeyboardTracking(false);
  chbTrainerRepeat = new QCheckBox(QCoreApplication::translate("vt::ui", "Repeat"), this);
  chbTrainerRepeat->setObjectName(QStringLiteral("chbTrainerRepeat"));
  chbTrainerRepeat->setAccessibleName(QCoreApplication::translate("vt::ui", "Trainer repeat"));
  SetHint(chbTrainerRepeat, QCoreApplication::translate("vt::ui", "At the target, start over from the start tempo"));
  auto* trainerRow = new QGridLayout();
  toolsRow->addLayout(trainerRow, 4, 0, 1, 2);
  // The two boxes in a row of their own, so that the captions' column is only as wide as they are.
  auto* trainerSwitches = new QHBoxLayout();
  trainerSwitches->addWidget(chbTrainer);
  trainerSwitches->addWidget(chbTrainerRepeat);
  trainerSwitches->addStretch(1);
  trainerRow->addLayout(trainerSwitches, 0, 0, 1, 2);
  const auto caption = [this](const QString& text, QWidget* buddy) {
    auto* label = new QLabel(text, this);
    label->setBuddy(buddy);
    return label;
  };
  trainerRow->addWidget(caption(QCoreApplication::translate("vt::ui", "St&art"), spnTrainerStart), 1, 0);
  trainerRow->addWidget(spnTrainerStart, 1, 1);
  trainerRow->addWidget(caption(QCoreApplication::translate("vt::ui", "Ste&p"), spnTrainerStep), 2, 0);
  trainerRow->addWidget(spnTrainerStep, 2, 1);
  trainerRow->addWidget(caption(QCoreApplication::translate("vt::ui", "Tar&get"), spnTrainerTarget), 3, 0);
  trainerRow->addWidget(spnTrainerTarget, 3, 1);
  trainerRow->addWidget(spnTrainerEvery, 4, 0, 1, 2);
  // The captions take what they need; the fields the rest, for a tempo shown with its BPM.
  trainerRow->setColumnStretch(1, 1);
  layout->addLayout(loopRow);
  layout->addWidget(m_tools);
  m_tools->setVisible(false);
  connect(tbPracticeTools, &QToolButton::toggled, this, &PracticePanel::ShowTools);

  connect(btSaveLoop, &QPushButton::clicked, this, [this] {
    bool ok = false;
    const QString name = QInputDialog::getText(this, QCoreApplication::translate("vt::ui", "Save Loop", "title of the naming dialog"), QCoreApplication::translate("vt::ui", "Name of the loop:"),
                                               QLineEdit::Normal, QCoreApplication::translate("vt::ui", "Loop %1").arg(m_marks.Loops.size() + 1), &ok);
    if (ok) SaveLoop(name);
  });
  connect(btRemoveNamedLoop, &QPushButton::clicked, this, [this] {
    // currentRow is -1 while no row is current, which the cast would turn into a huge index.
    if (lstNamedLoops->currentRow() >= 0) RemoveNamedLoop(std::size_t(lstNamedLoops->currentRow()));
  });
  // Delete goes through the button's click, so it does nothing while ShowMarks has the button
  // disabled.
  connect(removeNamed, &QAction::triggered, btRemoveNamedLoop, &QPushButton::click);
  connect(lstNamedLoops, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { RecallNamedLoop(std::size_t(lstNamedLoops->row(item))); });
  connect(lstNamedLoops, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { RecallNamedLoop(std::size_t(lstNamedLoops->row(item))); });
  connect(btAddMarker, &QPushButton::clicked, this, &PracticePanel::AddMarker);
  connect(btExportMarks, &QPushButton::clicked, this, &PracticePanel::ExportMarks);
  connect(btImportMarks, &QPushButton::clicked, this, &PracticePanel::ImportMarks);
  connect(chbCountIn, &QCheckBox::toggled, this, &PracticePanel::SetCountIn);
  for (QCheckBox* box : {chbTrainer, chbTrainerRepeat}) connect(box, &QCheckBox::toggled, this, &PracticePanel::TrainerFromControls);
  for (QDoubleSpinBox* box : std::initializer_list<QDoubleSpinBox*>{spnTrainerStart, spnTrainerStep, spnTrainerTarget}) {
    connect(box, &QDoubleSpinBox::valueChanged, this, &PracticePanel::TrainerFromControls);
  }
  connect(spnTrainerEvery, &QSpinBox::valueChanged, this, &PracticePanel::TrainerFromControls);
  connect(pbWaveform, &WaveformView::MarkerRemoveRequested, this, &PracticePanel::RemoveMarker);
  connect(pbWaveform, &WaveformView::MarkerRenameRequested, this, [this](std::size_t index) {
    if (index >= m_marks.Markers.size()) return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, QCoreApplication::translate("vt::ui", "Rename Marker"), QCoreApplication::translate("vt::ui", "Name of the marker:"),
                                               QLineEdit::Normal, m_marks.Markers[index].Name, &ok);
    if (ok) RenameMarker(index, name);
  });

  // The overview's height, as the user left it.
  if (!layoutPath.isEmpty()) {
    m_layout = std::make_unique<QSettings>(layoutPath, QSettings::IniFormat);
    // 0 stands for no height kept and leaves the waveform at its own. A kept height passes through
    // SetTargetHeight, so a value of 5000 in the file comes back as 2000.
    const int height = m_layout->value(kLayoutGroup + QLatin1Char('/') + kOverviewHeightKey, 0).toInt();
    if (height > 0) m_grip->SetTargetHeight(height);
    ShowTools(m_layout->value(kLayoutGroup + QLatin1Char('/') + kToolsShownKey, false).toBool());
  }
  // Connected after the height was restored, so restoring it writes nothing back. sync writes a
  // new height to the file at once instead of at some later time.
  connect(m_grip, &OverviewGrip::HeightChanged, this, [this](int height) {
    if (!m_layout) return;
    m_layout->setValue(kLayoutGroup + QLatin1Char('/') + kOverviewHeightKey, height);
    m_layout->sync();
  });
  // A file added again comes back at the speeds it was practised at; the current file's
  // speeds are kept as they change.
  core::FileList& list = state.List();
  connect(&list, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) { ListRowsInserted(first, last); });
  connect(&list, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& from, const QModelIndex& to) { ListDataChanged(from.row(), to.row()); });
  connect(btSetA, &QPushButton::clicked, this, &PracticePanel::SetA);
  connect(btSetB, &QPushButton::clicked, this, &PracticePanel::SetB);
  // Its state, whatever changed it: a click, a key, or an assistive tool's toggle.
  connect(btLoop, &QPushButton::toggled, this, &PracticePanel::SetLoopOn);
  connect(btClearLoop, &QPushButton::clicked, this, &PracticePanel::ClearLoop);
  connect(pbWaveform, &WaveformView::LoopSelected, this, &PracticePanel::SelectLoop);
  connect(chbRememberLoops, &QCheckBox::toggled, this, &PracticePanel::SetRememberLoops);

  // Found by object name, so renaming the slider in the preview panel breaks the link without a
  // build error: SeekTo then does nothing, and the panel goes to the top of the preview's layout.
  m_trackPos = preview.findChild<QSlider*>(QStringLiteral("trbTrackPos"));
  // Directly above the position slider.
  if (auto* box = qobject_cast<QBoxLayout*>(preview.layout())) {
    const int at = m_trackPos ? box->indexOf(m_trackPos) : -1;
    box->insertWidget(at < 0 ? 0 : at, this);
  }
  // Tab reads the loop row where it stands: the preview's own controls move after it.
  QWidget* previous = btClearLoop;
  QWidget::setTabOrder(pbWaveform, m_grip);
  QWidget::setTabOrder(m_grip, btSetA);
  QWidget::setTabOrder(btSetA, btSetB);
  QWidget::setTabOrder(btSetB, btLoop);
  QWidget::setTabOrder(btLoop, btClearLoop);
  QWidget::setTabOrder(btClearLoop, chbRememberLoops);
  previous = chbRememberLoops;
  for (QWidget* w : std::initializer_list<QWidget*>{tbPracticeTools, btSaveLoop, btRemoveNamedLoop, lstNamedLoops, btAddMarker, chbCountIn,
                                                    btExportMarks, btImportMarks, chbTrainer, chbTrainerRepeat,
                                                    spnTrainerStart, spnTrainerStep, spnTrainerTarget, spnTrainerEvery}) {
    QWidget::setTabOrder(previous, w);
    previous = w;
  }
  // A name that is not found is skipped, and the chain goes on from the last widget that was.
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
  // Called directly because FollowCurrentFile returns at once while no file is loaded: both paths
  // are empty then, and the loop buttons and label would not be set.
  ApplyLoop();
  FollowCurrentFile();
}

PracticePanel::~PracticePanel() = default;

// Leaves one file and takes up another. The maps of this run come before the store, so a loop
// cleared in this run stays cleared on return even if the store still holds an older one. A file
// found in neither starts with an empty record.
void PracticePanel::FollowCurrentFile() {
  const QString& path = m_preview.State().FileName;
  if (path == m_file) return;
  if (!m_file.isEmpty()) {
    m_loops.insert(m_file, m_loop);
    m_records.insert(m_file, m_marks);
  }
  // m_file changes before ApplyLoop runs, because ApplyLoop files m_loop under m_file; the other
  // way round the new loop would overwrite the old file's.
  m_file = path;
  pbWaveform->Clear();
  const auto known = m_loops.constFind(path);
  const std::optional<core::PracticeRecord> kept =
      known != m_loops.cend() ? std::nullopt : m_store.FindRecord(path);
  m_loop = known != m_loops.cend() ? *known : kept ? kept->Loop : LoopPoints{};
  const auto knownMarks = m_records.constFind(path);
  m_marks = knownMarks != m_records.cend() ? *knownMarks : kept.value_or(core::PracticeRecord{});
  // The trainer starts over with the new file. With m_trainerPlayer null, FollowTrainer takes the
  // wrap count it finds as its new base and counts no pass for it.
  m_passes = 0;
  m_trainerPlayer = nullptr;
  ApplyLoop();
  ShowMarks();
  ShowTrainer();
  m_loader.Load(path);
}

void PracticePanel::ShowOverview(const QString& path, const std::vector<core::PeakRange>& columns,
                                 double lengthSeconds) {
  // A result for a file the user has already left is dropped, or its waveform would appear under
  // another file's loop and markers.
  if (path != m_file) return;
  pbWaveform->SetColumns(columns, lengthSeconds);
  Q_EMIT OverviewReady(path);
}

// Runs on every timer tick, playing or not. The file is compared first, so that neither the
// trainer nor the head works with the record of a file no longer in the preview; this also catches
// a change of file that brought no selection signal.
void PracticePanel::FollowPlayHead() {
  if (m_preview.State().FileName != m_file) FollowCurrentFile();
  FollowTrainer();
  if (m_preview.IsActive()) {
    const double heard = m_preview.PositionSeconds();
    pbWaveform->SetPlayHead(heard);
    // The view follows the head only while playing; when paused the user can scroll away without
    // being pulled back twenty times a second.
    if (m_preview.PlayButtonState() == PreviewPanel::ButtonState::Playing) pbWaveform->KeepInView(heard);
  } else if (m_preview.StartSeconds() > 0) {
    pbWaveform->SetPlayHead(m_preview.StartSeconds());  // where Play will start
  } else {
    pbWaveform->SetPlayHead(std::nullopt);
  }
}

void PracticePanel::AddKeyScope(QWidget* scope) { m_keys.AddScope(scope); }

// While the preview is active a jump seeks in what is playing; while it is stopped the same key
// moves the place where Play will start.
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
      // The slider's maximum serves as the end of the file in seconds. At 3 s a step back gives
      // -2, which is held at 0.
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
    case Key::AddMarker: AddMarker(); break;
    case Key::PreviousMarker: JumpToMarker(false); break;
    case Key::NextMarker: JumpToMarker(true); break;
    // The NamedLoop keys must follow each other without a gap: the third minus the first gives
    // index 2. A key without a case of its own also lands here; one below NamedLoop1 becomes a
    // huge index, which RecallNamedLoop turns away.
    default: RecallNamedLoop(std::size_t(int(key) - int(Key::NamedLoop1))); break;
  }
}

// Stopped, the place Play will start from (moved with the arrow keys) stands for it.
double PracticePanel::HeardSeconds() const {
  return m_preview.IsActive() ? m_preview.PositionSeconds() : m_preview.StartSeconds();
}

void PracticePanel::SetA() {
  if (m_file.isEmpty()) return;
  m_loop.A = HeardSeconds();
  // A new A that passes B or comes within 0.05 s of it drops B (-1 means not set): with A at 9.97,
  // a B of 10.00 goes because it would have to be at least 10.02. On may stay true then, which is
  // why ApplyLoop also asks IsComplete.
  if (m_loop.B >= 0 && m_loop.B < m_loop.A + kShortestLoop) m_loop.B = -1;
  LoopChanged();
}

// Does nothing before A or within 0.05 s after it. Without an A the loop starts at the file's
// beginning: pressed at 12 s, this gives A 0 and B 12.
void PracticePanel::SetB() {
  if (m_file.isEmpty()) return;
  const double heard = HeardSeconds();
  if (heard < std::max(0.0, m_loop.A) + kShortestLoop) return;
  if (m_loop.A < 0) m_loop.A = 0;
  m_loop.B = heard;
  m_loop.On = true;  // B closes the loop: what one sets it for
  LoopChanged();
}

// Turning on a loop that lacks a point ends as off; ApplyLoop then puts the button back to match.
void PracticePanel::SetLoopOn(bool on) {
  m_loop.On = on && m_loop.IsComplete();
  LoopChanged();
}

void PracticePanel::ClearLoop() {
  m_loop = {};
  LoopChanged();
}

// Takes a finished stretch, from the waveform or a named loop, and switches it on at once. The
// length check also rejects a b that lies before a.
void PracticePanel::SelectLoop(double a, double b) {
  if (m_file.isEmpty() || b < a + kShortestLoop) return;
  m_loop = {a, b, true};
  LoopChanged();
}

// Serves the check box and direct callers alike. When setChecked changes the box, toggled brings
// the call back here; once that inner call has switched the store, the comparison below ends the
// outer one.
void PracticePanel::SetRememberLoops(bool on) {
  chbRememberLoops->setChecked(on);
  if (on == m_store.IsEnabled()) return;
  if (const auto kept = m_store.SetEnabled(on); !kept) Q_EMIT StoreFailed(kept.Reason());
  // What one sees is what comes back next time; nothing set leaves what was kept earlier alone.
  if (on && !Record().IsEmpty()) {
    if (const auto kept = m_store.RememberRecord(m_file, Record()); !kept) Q_EMIT StoreFailed(kept.Reason());
  }
}

// ApplyLoop comes first, so the player and the buttons follow even if the store then fails.
// FollowCurrentFile calls ApplyLoop alone, since a loop just looked up needs no writing.
void PracticePanel::LoopChanged() {
  ApplyLoop();
  KeepRecord();
}

// m_marks has a Loop of its own that is not kept up to date; m_loop is the current one and
// replaces it in the copy.
core::PracticeRecord PracticePanel::Record() const {
  core::PracticeRecord record = m_marks;
  record.Loop = m_loop;
  return record;
}

// Files the marks under the current file for this run, then hands the full record to the store.
// The map does not depend on the store, so after a failed write the marks still come back when the
// user returns to the file. A change to m_marks that does not end here stays out of the store.
void PracticePanel::KeepRecord() {
  if (m_file.isEmpty()) return;
  m_records.insert(m_file, m_marks);
  if (const auto kept = m_store.RememberRecord(m_file, Record()); !kept) Q_EMIT StoreFailed(kept.Reason());
}

// Brings the player, the waveform, the buttons and the label in line with m_loop. The player gets
// 0 and 0 when no loop is to play, while the waveform still gets a single point that is set, so
// the user sees A before there is a B.
void PracticePanel::ApplyLoop() {
  const bool on = m_loop.On && m_loop.IsComplete();
  m_preview.SetLoop(on ? m_loop.A : 0, on ? m_loop.B : 0);
  pbWaveform->SetLoop(m_loop.A >= 0 ? std::optional<double>(m_loop.A) : std::nullopt,
                      m_loop.B >= 0 ? std::optional<double>(m_loop.B) : std::nullopt, on);
  {
    // Without the blocker setChecked would run SetLoopOn through toggled, and merely changing to
    // another file could write a record to the store.
    const QSignalBlocker showingOnly(btLoop);
    btLoop->setChecked(on);
  }
  btLoop->setEnabled(m_loop.IsComplete());
  btClearLoop->setEnabled(m_loop.A >= 0 || m_loop.B >= 0);
  btSaveLoop->setEnabled(m_loop.IsComplete());
  const QString text = QStringLiteral("A %1  B %2").arg(ClockText(m_loop.A), ClockText(m_loop.B));
  laLoop->setText(text);
  laLoop->setAccessibleName(QCoreApplication::translate("vt::ui", "Loop: ") + text);
  // An empty loop is entered too, so FollowCurrentFile finds the file known and does not ask the
  // store for its loop again.
  if (!m_file.isEmpty()) m_loops.insert(m_file, m_loop);
}

// Ignored while the position slider is missing or disabled. The play head is set at once, without
// waiting for the next tick.
void PracticePanel::SeekTo(double seconds) {
  if (!m_trackPos || !m_trackPos->isEnabled()) return;
  m_preview.SeekTo(seconds);
  pbWaveform->SetPlayHead(seconds);
}

// Also run from the constructor with the kept state, when toggled is already connected to this
// method; hence the blocker. Without a layout file the fold state lasts for this run only.
void PracticePanel::ShowTools(bool shown) {
  {
    const QSignalBlocker showingOnly(tbPracticeTools);
    tbPracticeTools->setChecked(shown);
  }
  tbPracticeTools->setArrowType(shown ? Qt::DownArrow : Qt::RightArrow);
  m_tools->setVisible(shown);
  if (!m_layout) return;
  m_layout->setValue(kLayoutGroup + QLatin1Char('/') + kToolsShownKey, shown);
  m_layout->sync();
}

void PracticePanel::SetBpmSource(BpmSource source) {
  m_bpm = std::move(source);
  RetimeCountIn();
}

// The count-in's beat and the BPM in the trainer boxes depend on the BPM source and the playback
// rate. This works them out again after one of these has changed.
void PracticePanel::RetimeCountIn() {
  ApplyCountIn();
  spnTrainerStart->RefreshText();
  spnTrainerTarget->RefreshText();
}

// The tempo change is passed as 0, so the result allows for the playback rate alone. The trainer
// boxes stand for tempos other than the one playing, which must not be counted in.
std::optional<double> PracticePanel::HeardBpmAtTheOwnTempo() const {
  const std::optional<double> bpm = m_bpm ? m_bpm() : std::nullopt;
  if (!bpm) return std::nullopt;
  return *bpm * core::HeardFactor(0, m_preview.Controller().Speeds().PlaybackRate);
}

void PracticePanel::ShowMarks() {
  pbWaveform->SetMarkers(m_marks.Markers);
  pbWaveform->SetNamedLoops(m_marks.Loops);
  // clear loses the current row, so it is remembered and put back, at most at the last row. After
  // the last of three is removed, row 2 becomes 1; an empty list gives -1, no row.
  const int current = lstNamedLoops->currentRow();
  lstNamedLoops->clear();
  for (std::size_t i = 0; i < m_marks.Loops.size(); ++i) {
    const core::NamedLoop& l = m_marks.Loops[i];
    const QString key = i < 9 ? QStringLiteral("%1  ").arg(i + 1) : QString();
    // The four texts go into one arg call, which fills the places in a single pass; chained calls
    // would take a %3 in a loop's name for a place to fill.
    lstNamedLoops->addItem(QStringLiteral("%1%2  (%3 - %4)").arg(key, l.Name, ClockText(l.A), ClockText(l.B)));
  }
  lstNamedLoops->setCurrentRow(std::min(current, lstNamedLoops->count() - 1));
  const bool file = !m_file.isEmpty();
  btAddMarker->setEnabled(file);
  btRemoveNamedLoop->setEnabled(!m_marks.Loops.empty());
  btExportMarks->setEnabled(file && (!m_marks.Markers.empty() || !m_marks.Loops.empty()));
  btImportMarks->setEnabled(file);
}

void PracticePanel::AddMarker() {
  if (m_file.isEmpty()) return;
  // The marker need not land at the end, so its index comes from InsertMarker. ShowMarks has to
  // run before SelectMarker, since the view gets the new marker there.
  const std::size_t at =
      core::InsertMarker(m_marks.Markers, {HeardSeconds(), QCoreApplication::translate("vt::ui", "Marker %1").arg(m_marks.Markers.size() + 1)});
  ShowMarks();
  pbWaveform->SelectMarker(at);
  KeepRecord();
}

void PracticePanel::RenameMarker(std::size_t index, const QString& name) {
  if (index >= m_marks.Markers.size()) return;
  m_marks.Markers[index].Name = name.simplified();
  ShowMarks();
  KeepRecord();
}

void PracticePanel::RemoveMarker(std::size_t index) {
  if (index >= m_marks.Markers.size()) return;
  m_marks.Markers.erase(m_marks.Markers.begin() + std::ptrdiff_t(index));
  // The selection is an index, and the markers after the removed one have moved down by one; kept,
  // it could point at a neighbour or past the end.
  pbWaveform->SelectMarker(std::nullopt);
  ShowMarks();
  KeepRecord();
}

// Steps from the position heard, or from the start position when stopped. Without a marker on that
// side nothing changes, not even the selection.
void PracticePanel::JumpToMarker(bool next) {
  const double heard = HeardSeconds();
  const std::optional<std::size_t> to =
      next ? core::NextMarker(m_marks.Markers, heard) : core::PreviousMarker(m_marks.Markers, heard);
  if (!to) return;
  const double seconds = m_marks.Markers[*to].Seconds;
  pbWaveform->SelectMarker(to);
  if (m_preview.IsActive()) {
    SeekTo(seconds);
  } else {
    m_preview.MoveStartPosition(seconds);
  }
  pbWaveform->KeepInView(seconds);
}

void PracticePanel::SaveLoop(const QString& name) {
  if (m_file.isEmpty() || !m_loop.IsComplete()) return;
  const QString cleaned = name.simplified();
  // The number counts the new loop too: with two loops kept, an empty name gives Loop 3. Names may
  // repeat, since loops are addressed by their position.
  m_marks.Loops.push_back(
      {cleaned.isEmpty() ? QCoreApplication::translate("vt::ui", "Loop %1").arg(m_marks.Loops.size() + 1) : cleaned, m_loop.A, m_loop.B});
  ShowMarks();
  lstNamedLoops->setCurrentRow(lstNamedLoops->count() - 1);
  KeepRecord();
}

void PracticePanel::RecallNamedLoop(std::size_t index) {
  if (index >= m_marks.Loops.size()) return;
  // A reference into m_marks.Loops that is still used after SelectLoop. That call changes m_loop
  // and copies m_marks but leaves this list alone; if it ever changes the list, l has to become a
  // copy.
  const core::NamedLoop& l = m_marks.Loops[index];
  lstNamedLoops->setCurrentRow(int(index));
  SelectLoop(l.A, l.B);
  // From the named loop's start: that is what one recalls it for.
  if (m_preview.IsActive()) {
    SeekTo(l.A);
  } else {
    m_preview.MoveStartPosition(l.A);
  }
  pbWaveform->KeepInView(l.A);
}

// Takes the loop off the list and leaves m_loop alone, so a stretch recalled from it goes on
// playing.
void PracticePanel::RemoveNamedLoop(std::size_t index) {
  if (index >= m_marks.Loops.size()) return;
  m_marks.Loops.erase(m_marks.Loops.begin() + std::ptrdiff_t(index));
  ShowMarks();
  KeepRecord();
}

bool PracticePanel::ExportMarks() {
  if (m_file.isEmpty()) return false;
  // The whole record is handed over, the current loop included; ImportMarks takes only the markers
  // and named loops from what it reads.
  if (const auto written = core::WritePracticeExchange(m_file, Record()); !written) {
    Q_EMIT StatusMessage(core::Message(core::MessageId::PracticeMarksNotExported).arg(written.Reason()));
    return false;
  }
  Q_EMIT StatusMessage(core::Message(core::MessageId::PracticeMarksExported)
                           .arg(core::DisplayFileName(core::PracticeExchangePath(m_file))));
  return true;
}

// Replaces the markers and named loops and does not merge them; the A-B loop, the trainer and the
// speeds stay. If nothing can be read, the marks remain as they were and the result is false.
bool PracticePanel::ImportMarks() {
  if (m_file.isEmpty()) return false;
  const QString path = core::PracticeExchangePath(m_file);
  const std::optional<core::PracticeRecord> taken = core::ReadPracticeExchange(m_file);
  if (!taken) {
    Q_EMIT StatusMessage(core::Message(core::MessageId::PracticeMarksNotImported).arg(core::DisplayFileName(path)));
    return false;
  }
  m_marks.Markers = taken->Markers;
  m_marks.Loops = taken->Loops;
  pbWaveform->SelectMarker(std::nullopt);
  ShowMarks();
  KeepRecord();
  // The file name goes in last: an arg call after it would take a percent sign with a digit in the
  // name for a place to fill.
  Q_EMIT StatusMessage(core::Message(core::MessageId::PracticeMarksImported)
                           .arg(taken->Markers.size())
                           .arg(taken->Loops.size())
                           .arg(core::DisplayFileName(path)));
  return true;
}

void PracticePanel::ShowTrainer() {
  const core::TrainerSettings& t = m_marks.Trainer;
  // The six are blocked together. The first change would otherwise run TrainerFromControls while
  // the rest still show old values, and that mixture would overwrite the settings t refers to.
  const QSignalBlocker b1(chbTrainer), b2(chbTrainerRepeat), b3(spnTrainerStart), b4(spnTrainerStep),
      b5(spnTrainerTarget), b6(spnTrainerEvery);
  chbTrainer->setChecked(t.On);
  chbTrainerRepeat->setChecked(t.Repeat);
  spnTrainerStart->setValue(t.StartPercent);
  spnTrainerStep->setValue(t.StepPercent);
  spnTrainerTarget->setValue(t.TargetPercent);
  spnTrainerEvery->setValue(t.EveryPasses);
}

void PracticePanel::TrainerFromControls() {
  core::TrainerSettings t;
  t.On = chbTrainer->isChecked();
  t.Repeat = chbTrainerRepeat->isChecked();
  t.StartPercent = spnTrainerStart->value();
  t.StepPercent = spnTrainerStep->value();
  t.TargetPercent = spnTrainerTarget->value();
  t.EveryPasses = spnTrainerEvery->value();
  SetTrainer(t);
}

// Takes over and shows the settings in any case; when they equal the old ones or no file is
// loaded, the tempo and the store are left alone. The comparison has to come before the
// assignment.
void PracticePanel::SetTrainer(const core::TrainerSettings& settings) {
  const bool changed = !(settings == m_marks.Trainer);
  m_marks.Trainer = settings;
  ShowTrainer();
  if (!changed || m_file.isEmpty()) return;
  if (settings.On) {
    // On, or new settings: from the start tempo, the next step queued for the next wrap.
    m_passes = 0;
    StepTempo(core::TrainerTempoAt(settings, m_passes));
    // Null makes FollowTrainer treat the stream as new: with the loop playing it counts no pass
    // and queues the tempo of pass 1 for the next wrap.
    m_trainerPlayer = nullptr;
    FollowTrainer();
  } else {
    // Off: the tempo stays where the trainer left it; no step is queued any more.
    m_preview.Controller().SetSpeedsAtWrap(m_preview.Controller().Speeds());
  }
  KeepRecord();
}

// The trainer's tempo as the user's: on the slider, in the selected files, in the preview.
void PracticePanel::StepTempo(double percent) { m_preview.Speeds().ChangeTempoScaling(percent); }

// At each wrap the playing stream has already taken the queued tempo: the slider follows, the
// passes are counted, and the tempo of the pass after next is queued.
void PracticePanel::FollowTrainer() {
  const core::TrainerSettings& t = m_marks.Trainer;
  audio::PreviewController& controller = m_preview.Controller();
  // Forgetting the player makes the next start take a new base, while m_passes stays: after a stop
  // the count goes on where it was.
  if (!t.On || !m_loop.On || !m_preview.IsActive()) {
    m_trainerPlayer = nullptr;
    return;
  }
  const void* player = m_preview.Player();
  const std::uint64_t wraps = controller.LoopWraps();
  if (player == m_trainerPlayer && wraps == m_trainerWraps) return;
  // Another player's wrap count has nothing to do with the last one's, so it only sets the base.
  // For the same player the wraps between two ticks are counted together: from 3 to 5 adds 2
  // passes.
  if (player == m_trainerPlayer) {
    m_passes += (long long)(wraps - m_trainerWraps);
    StepTempo(core::TrainerTempoAt(t, m_passes));
  }
  m_trainerPlayer = player;
  m_trainerWraps = wraps;
  core::SpeedValues next = controller.Speeds();
  // Only the tempo is replaced, so pitch and playback rate stay as set. After 4 passes the tempo
  // for 5 is queued, ready before the loop comes round.
  next.TempoScaling = core::TrainerTempoAt(t, m_passes + 1);
  controller.SetSpeedsAtWrap(next);
  // The clicks lead into the next pass, so they take its tempo and not the one playing now.
  if (m_countIn) controller.SetCountIn(CountInBeatFor(next.TempoScaling));
}

void PracticePanel::SetCountIn(bool on) {
  m_countIn = on;
  {
    const QSignalBlocker showingOnly(chbCountIn);
    chbCountIn->setChecked(on);
  }
  ApplyCountIn();
}

void PracticePanel::ApplyCountIn() {
  // An empty optional stands for no count-in. An unknown BPM does not lead to one, since
  // CountInBeatFor returns a beat in that case too.
  m_preview.Controller().SetCountIn(m_countIn ? CountInBeatFor(m_preview.Controller().Speeds().TempoScaling)
                                              : std::nullopt);
}

std::optional<audio::CountInBeat> PracticePanel::CountInBeatFor(double tempoPercent) const {
  const std::optional<double> bpm = m_bpm ? m_bpm() : std::nullopt;
  if (!bpm || !(*bpm > 0)) return audio::CountInBeat{};  // four clicks a second apart
  const double heardBpm = *bpm * core::HeardFactor(tempoPercent, m_preview.Controller().Speeds().PlaybackRate);
  // At 120 heard beats a minute a beat lasts 0.5 s and the bar 2 s. The lower limit of 1 keeps a
  // beat at 60 s or less.
  return audio::CountInBeat{kBeatsPerBar, 60.0 / std::max(1.0, heardBpm)};
}

// Gives back the speeds kept for a file. This run's record goes before the store's, and a file
// without kept speeds stays as it came in.
void PracticePanel::ListRowsInserted(int first, int last) {
  core::FileList& list = m_state.List();
  for (int row = first; row <= last && row < list.Count(); ++row) {
    const core::AudioFileItem& item = list.Item(row);
    // Values given with the file (the command line) are the user's word for now.
    if (!core::SpeedValues{item.TempoScaling, item.PitchShifting, item.PlaybackRate}.IsUnchanged()) continue;
    const auto known = m_records.constFind(item.FilePath);
    const std::optional<core::PracticeRecord> kept =
        known != m_records.cend() ? std::optional(*known) : m_store.FindRecord(item.FilePath);
    if (kept && kept->Speeds) list.SetSpeeds(row, *kept->Speeds);
  }
}

void PracticePanel::ListDataChanged(int first, int last) {
  if (m_file.isEmpty() || first < 0) return;
  core::FileList& list = m_state.List();
  for (int row = first; row <= last && row < list.Count(); ++row) {
    const core::AudioFileItem& item = list.Item(row);
    // The first row with the current file's path decides; the loop ends there, and later rows with
    // the same file are not looked at.
    if (item.FilePath != m_file) continue;
    const core::SpeedValues speeds{item.TempoScaling, item.PitchShifting, item.PlaybackRate};
    // Unchanged speeds are kept as none, so ListRowsInserted has nothing to give back for such a
    // file.
    const std::optional<core::SpeedValues> kept = speeds.IsUnchanged() ? std::nullopt : std::optional(speeds);
    // Equal values end here, so a change in the row that leaves the speeds alone causes no write
    // to the store.
    if (kept == m_marks.Speeds) return;
    m_marks.Speeds = kept;
    KeepRecord();
    return;
  }
}

}  // namespace vt::ui
