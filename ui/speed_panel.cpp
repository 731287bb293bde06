#include "ui/speed_panel.h"

#include <QCoreApplication>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "core/file_list.h"
#include "ui/panel_state.h"
#include "ui/program_slider_move.h"
#include "ui/select_prompt.h"
#include "ui/widget_texts.h"

namespace vt::ui {

namespace {

QLabel* CaptionLabel(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setAlignment(Qt::AlignHCenter);
  // "Pitch (key) Shifting: -10.0 semitones (st)" is wider than the panel: wrap, never clip.
  label->setWordWrap(true);
  return label;
}

QSlider* SpeedSlider(const char* name, const core::SpeedScale& scale, QLabel* caption, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(QString::fromLatin1(name));
  slider->setRange(scale.Min, scale.Max);
  slider->setValue(scale.Centre());
  slider->setPageStep(1);
  slider->setSingleStep(1);
  slider->setTickPosition(QSlider::NoTicks);
  slider->setFocusPolicy(Qt::StrongFocus);
  caption->setBuddy(slider);
  return slider;
}

}  // namespace

SpeedPanel::SpeedPanel(PanelState& state, SelectPrompt* prompt, const PreviewPanel::Setup& preview,
                       QChar decimalSeparator, QWidget* parent)
    : QWidget(parent), m_state(state), m_prompt(prompt), m_decimalSeparator(decimalSeparator) {
  setObjectName(QStringLiteral("pnSpeedSettings"));
  m_controls = new QWidget(this);
  m_controls->setObjectName(QStringLiteral("pnSpeedControls"));

  laTempoScaling = CaptionLabel("laTempoScaling", m_controls);
  trbTempoScaling = SpeedSlider("trbTempoScaling", core::kTempoScale, laTempoScaling, m_controls);
  laPitchShifting = CaptionLabel("laPitchShifting", m_controls);
  trbPitchShifting = SpeedSlider("trbPitchShifting", core::kPitchScale, laPitchShifting, m_controls);
  laPlaybackRate = CaptionLabel("laPlaybackRate", m_controls);
  trbPlaybackRate = SpeedSlider("trbPlaybackRate", core::kRateScale, laPlaybackRate, m_controls);
  btApplyToAll = NamedButton("btApplyToAll", QCoreApplication::translate("vt::ui", "Apply to All"),
                             QCoreApplication::translate("vt::ui", "Apply these settings to all audio files in the list"), m_controls);
  btReset = NamedButton("btReset", QCoreApplication::translate("vt::ui", "Reset"), QCoreApplication::translate("vt::ui", "Reset speed settings to originals"), m_controls);
  m_preview = new PreviewPanel(state, *this, preview, m_controls);

  auto* layout = new QVBoxLayout(m_controls);
  layout->setContentsMargins(6, 6, 6, 6);
  for (auto [label, slider] : {std::pair{laTempoScaling, trbTempoScaling}, std::pair{laPitchShifting, trbPitchShifting},
                               std::pair{laPlaybackRate, trbPlaybackRate}}) {
    layout->addWidget(label);
    layout->addWidget(slider);
    layout->addSpacing(4);
  }
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(btApplyToAll);
  buttons->addWidget(btReset);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  layout->addSpacing(12);
  layout->addWidget(m_preview);
  layout->addStretch(1);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(m_controls);

  ShowCaption(laTempoScaling, trbTempoScaling, core::kTempoScale);
  ShowCaption(laPitchShifting, trbPitchShifting, core::kPitchScale);
  ShowCaption(laPlaybackRate, trbPlaybackRate, core::kRateScale);

  connect(trbTempoScaling, &QSlider::valueChanged, this, &SpeedPanel::trbTempoScalingChange);
  connect(trbPitchShifting, &QSlider::valueChanged, this, &SpeedPanel::trbPitchShiftingChange);
  connect(trbPlaybackRate, &QSlider::valueChanged, this, &SpeedPanel::trbPlaybackRateChange);
  connect(btApplyToAll, &QPushButton::clicked, this, &SpeedPanel::btApplyToAllClick);
  connect(btReset, &QPushButton::clicked, this, &SpeedPanel::btResetClick);
  connect(&state, &PanelState::SelectionChanged, this, &SpeedPanel::vstFileListChange);
  connect(&state.List(), &QAbstractItemModel::dataChanged, this, &SpeedPanel::ListDataChanged);
  ShowSpeedControls(false);
}

SpeedPanel::~SpeedPanel() = default;

double SpeedPanel::GetTempoScalingValue() const {
  return core::PositionToValue(core::kTempoScale, trbTempoScaling->value());
}
double SpeedPanel::GetPitchShiftingValue() const {
  return core::PositionToValue(core::kPitchScale, trbPitchShifting->value());
}
double SpeedPanel::GetPlaybackRateValue() const {
  return core::PositionToValue(core::kRateScale, trbPlaybackRate->value());
}

void SpeedPanel::MoveSlider(QSlider* slider, int position) {
  MoveSliderAsProgram(m_state.ValueInitOnly, slider, position);
}

void SpeedPanel::SetTempoScalingValue(double percent) {
  MoveSlider(trbTempoScaling, core::ValueToPosition(core::kTempoScale, percent));
}
void SpeedPanel::SetPitchShiftingValue(double semitones) {
  MoveSlider(trbPitchShifting, core::ValueToPosition(core::kPitchScale, semitones));
}
void SpeedPanel::SetPlaybackRateValue(double percent) {
  MoveSlider(trbPlaybackRate, core::ValueToPosition(core::kRateScale, percent));
}

void SpeedPanel::ApplyTempoScalingToAllSelected(double percent) {
  for (int row : m_state.SelectedRows()) m_state.List().SetTempoScaling(row, percent);
}
void SpeedPanel::ApplyPitchShiftingToAllSelected(double semitones) {
  for (int row : m_state.SelectedRows()) m_state.List().SetPitchShifting(row, semitones);
}
void SpeedPanel::ApplyPlaybackRateToAllSelected(double percent) {
  for (int row : m_state.SelectedRows()) m_state.List().SetPlaybackRate(row, percent);
}

void SpeedPanel::ShowCaption(QLabel* label, QSlider* slider, const core::SpeedScale& scale) {
  const QString caption = core::SpeedCaption(scale, slider->value(), m_decimalSeparator);
  label->setText(caption);
  slider->setAccessibleName(caption);
}

void SpeedPanel::trbTempoScalingChange() {
  const double value = GetTempoScalingValue();
  ShowCaption(laTempoScaling, trbTempoScaling, core::kTempoScale);
  if (m_state.ValueInitOnly) {
    m_state.ValueInitOnly = false;
    return;
  }
  ApplyTempoScalingToAllSelected(value);
  m_preview->LiveTempo(value);
}

void SpeedPanel::trbPitchShiftingChange() {
  const double value = GetPitchShiftingValue();
  ShowCaption(laPitchShifting, trbPitchShifting, core::kPitchScale);
  if (m_state.ValueInitOnly) {
    m_state.ValueInitOnly = false;
    return;
  }
  ApplyPitchShiftingToAllSelected(value);
  m_preview->LivePitch(value);
}

void SpeedPanel::trbPlaybackRateChange() {
  const double value = GetPlaybackRateValue();
  ShowCaption(laPlaybackRate, trbPlaybackRate, core::kRateScale);
  if (m_state.ValueInitOnly) {
    m_state.ValueInitOnly = false;
    return;
  }
  ApplyPlaybackRateToAllSelected(value);
  m_preview->LiveRate(value);
}

void SpeedPanel::btResetClick() {
  MoveSlider(trbTempoScaling, core::kTempoScale.Centre());
  ApplyTempoScalingToAllSelected(0);
  MoveSlider(trbPitchShifting, core::kPitchScale.Centre());
  ApplyPitchShiftingToAllSelected(0);
  MoveSlider(trbPlaybackRate, core::kRateScale.Centre());
  ApplyPlaybackRateToAllSelected(0);
  m_preview->LiveReset();
}

void SpeedPanel::btApplyToAllClick() {
  const double tempo = GetTempoScalingValue();
  const double pitch = GetPitchShiftingValue();
  const double rate = GetPlaybackRateValue();
  core::FileList& list = m_state.List();
  for (int row = 0; row < list.Count(); ++row) list.SetSpeeds(row, tempo, pitch, rate);
}

void SpeedPanel::btSelectFirst1Click() { m_state.SelectFirst(); }
void SpeedPanel::btSelectAllClick() { m_state.SelectAll(); }

void SpeedPanel::ShowSpeedControls(bool visible) {
  m_controls->setVisible(visible);
  if (m_prompt) m_prompt->setVisible(!visible);
  setVisible(visible);
}

void SpeedPanel::ListDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
  const QString& current = m_preview->State().FileName;
  if (current.isEmpty()) return;
  for (int row = topLeft.row(); row <= bottomRight.row() && row < m_state.List().Count(); ++row) {
    const core::AudioFileItem& item = m_state.List().Item(row);
    if (item.FilePath != current) continue;
    // Values that reach the current file by another way than these sliders (the command
    // line at start, another panel) are shown; the sliders' own writes move nothing here.
    SetTempoScalingValue(item.TempoScaling);
    SetPitchShiftingValue(item.PitchShifting);
    SetPlaybackRateValue(item.PlaybackRate);
    return;
  }
}

void SpeedPanel::LoadRow(int row) {
  if (row < 0 || row >= m_state.List().Count()) return;
  m_preview->LoadPreviewItem(m_state.List().Item(row));
}

void SpeedPanel::vstFileListChange() {
  const QList<int> rows = m_state.SelectedRows();
  if (rows.size() == 1) {
    m_preview->StopIfActive();
    ShowSpeedControls(true);
    LoadRow(rows.front());
  } else if (rows.size() > 1) {
    if (m_preview->State().FileName.isEmpty()) LoadRow(rows.front());
    ShowSpeedControls(true);
  } else {
    m_preview->StopIfActive();
    ShowSpeedControls(false);
    m_preview->ClearPreviewItem();
  }
}

QSize SpeedPanel::ControlsSizeHint() const {
  const QMargins m = layout()->contentsMargins();
  return m_controls->sizeHint().grownBy(m);
}

}  // namespace vt::ui
