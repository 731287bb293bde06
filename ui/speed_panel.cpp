/*
 * Edits tempo, pitch and playback rate for the selected files, holding each value exactly while
 * its slider shows only the nearest position. A change by the user is shown first, then written to
 * the selected rows and passed to the running preview. A change by the program moves the slider
 * under ValueInitOnly, so SliderChange updates the caption but writes nothing back. The selection
 * decides whether the controls show and which file the preview holds, and that file's name ties
 * the detected BPM to what is displayed.
 */
#include "ui/speed_panel.h"

#include <QCoreApplication>

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "audio/stretch_parameters.h"
#include "core/file_list.h"
#include "core/message_table.h"
#include "ui/exact_value_box.h"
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

// Range and start value are set before the constructor connects valueChanged, so building the
// panel writes nothing to the list.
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
    : QWidget(parent),
      m_state(state),
      m_prompt(prompt),
      m_decimalSeparator(decimalSeparator),
      m_keys([this](const core::SpeedKeyStep& step) { StepBy(step); }) {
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
  // Control() uses the SpeedKind as an index into this array, so the entries must stand in the
  // order of the enum's values.
  m_speedControls = {SpeedControl{core::SpeedKind::Tempo, &core::kTempoScale, laTempoScaling, trbTempoScaling},
                     SpeedControl{core::SpeedKind::Pitch, &core::kPitchScale, laPitchShifting, trbPitchShifting},
                     SpeedControl{core::SpeedKind::Rate, &core::kRateScale, laPlaybackRate, trbPlaybackRate}};
  const char* editNames[] = {"seTempoScaling", "sePitchShifting", "sePlaybackRate"};
  const QString editHints[] = {QCoreApplication::translate("vt::ui", "Tempo change in percent (-95 to +5000), or a tempo such as 96 BPM"),
                               QCoreApplication::translate("vt::ui", "Pitch change in semitones (-60 to +60)"),
                               QCoreApplication::translate("vt::ui", "Playback-rate change in percent (-95 to +1900)")};
  for (std::size_t i = 0; i < m_speedControls.size(); ++i) {
    SpeedControl& c = m_speedControls[i];
    ExactValueBox::BpmSource bpm;
    if (c.Kind == core::SpeedKind::Tempo) {
      // The tempo field gets the BPM with the playback rate applied but the tempo change left out,
      // because a tempo percentage is relative to that base. With 100 BPM detected and a rate
      // factor of 1.2 it receives 120. The function is evaluated when called, so it follows later
      // changes of rate and file; pitch and rate get an empty function.
      bpm = [this]() -> std::optional<double> {
        const std::optional<double> detected = DetectedBpm();
        if (!detected) return std::nullopt;
        return *detected * HeardFactor(false);
      };
    }
    c.Edit = new ExactValueBox(c.Kind, bpm, m_controls);
    c.Edit->setObjectName(QString::fromLatin1(editNames[i]));
    c.Edit->setAccessibleName(editHints[i]);
    SetHint(c.Edit, QCoreApplication::translate("vt::ui", "%1: Enter applies, Escape cancels").arg(editHints[i]));
    c.Edit->hide();
    SetHint(c.Caption, QCoreApplication::translate("vt::ui", "Click to type an exact value (F2 on the slider)"));
    c.Slider->setAccessibleDescription(QCoreApplication::translate("vt::ui", "F2 types an exact value"));
    c.Caption->installEventFilter(this);
    c.Slider->installEventFilter(this);
    // The lambdas outlive this loop, so they keep the kind by value and look the control up when
    // they run.
    const core::SpeedKind kind = c.Kind;
    connect(c.Edit, &ExactValueBox::Committed, this, [this, kind](double value) {
      CloseEditor(Control(kind));
      ChangeByUser(kind, value);
    });
    connect(c.Edit, &ExactValueBox::Cancelled, this, [this, kind] { CloseEditor(Control(kind)); });
  }

  laTempoBpm = CaptionLabel("laTempoBpm", m_controls);
  SetHint(laTempoBpm, QCoreApplication::translate("vt::ui", "The file's tempo in beats per minute, and the tempo it is heard at"));

  auto* layout = new QVBoxLayout(m_controls);
  layout->setContentsMargins(6, 6, 6, 6);
  for (const SpeedControl& c : m_speedControls) {
    // The field stands where the caption stood.
    layout->addWidget(c.Caption);
    layout->addWidget(c.Edit, 0, Qt::AlignHCenter);
    if (c.Kind == core::SpeedKind::Tempo) layout->addWidget(laTempoBpm);
    layout->addWidget(c.Slider);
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

  // Captions for tempo and rate also refresh the BPM line, which reads the preview's file name, so
  // m_preview and laTempoBpm must exist by now.
  for (const SpeedControl& c : m_speedControls) ShowCaption(c);

  connect(trbTempoScaling, &QSlider::valueChanged, this, &SpeedPanel::trbTempoScalingChange);
  connect(trbPitchShifting, &QSlider::valueChanged, this, &SpeedPanel::trbPitchShiftingChange);
  connect(trbPlaybackRate, &QSlider::valueChanged, this, &SpeedPanel::trbPlaybackRateChange);
  connect(btApplyToAll, &QPushButton::clicked, this, &SpeedPanel::btApplyToAllClick);
  connect(btReset, &QPushButton::clicked, this, &SpeedPanel::btResetClick);
  connect(&state, &PanelState::SelectionChanged, this, &SpeedPanel::vstFileListChange);
  connect(&state.List(), &QAbstractItemModel::dataChanged, this, &SpeedPanel::ListDataChanged);
  connect(&m_bpmLoader, &audio::BpmLoader::Ready, this, &SpeedPanel::ShowDetectedBpm);
  // Nothing is selected yet as far as the panel knows, so it starts hidden with the prompt in its
  // place.
  ShowSpeedControls(false);
}

SpeedPanel::~SpeedPanel() = default;

SpeedPanel::SpeedControl& SpeedPanel::Control(core::SpeedKind kind) { return m_speedControls[std::size_t(kind)]; }
const SpeedPanel::SpeedControl& SpeedPanel::Control(core::SpeedKind kind) const {
  return m_speedControls[std::size_t(kind)];
}

double SpeedPanel::GetTempoScalingValue() const { return Control(core::SpeedKind::Tempo).Value; }
double SpeedPanel::GetPitchShiftingValue() const { return Control(core::SpeedKind::Pitch).Value; }
double SpeedPanel::GetPlaybackRateValue() const { return Control(core::SpeedKind::Rate).Value; }

void SpeedPanel::MoveSlider(QSlider* slider, int position) {
  MoveSliderAsProgram(m_state.ValueInitOnly, slider, position);
}

// The value first, so that the caption the move shows is already the value's.
void SpeedPanel::ShowValue(SpeedControl& control, double value) {
  control.Value = value;
  MoveSlider(control.Slider, core::ValueToPosition(*control.Scale, value));
  // Needed although SliderChange shows the caption too: a slider already at the target position
  // emits no valueChanged, as when two exact values share one nearest position.
  ShowCaption(control);
}

namespace {
// A value the slider can show keeps its nearest position's value; one beyond its ends stays.
double ShownValue(const core::SpeedScale& scale, double value) {
  if (value > scale.UpLimit || value < scale.DownLimit) return value;
  return core::PositionToValue(scale, core::ValueToPosition(scale, value));
}

// Applied to typed values and key steps, which could otherwise run past the range: a step beyond
// Max ends at Max. Slider moves and the Set...Value methods do not come through here.
double Accepted(core::SpeedKind kind, double value) {
  const audio::AcceptedRange range = audio::AcceptedRangeOf(kind);
  return std::clamp(value, range.Min, range.Max);
}
}  // namespace

// The three setters only show a value. They write nothing to the list and do not touch the
// preview, which is what lets ListDataChanged call them without starting a loop.
void SpeedPanel::SetTempoScalingValue(double percent) {
  ShowValue(Control(core::SpeedKind::Tempo), ShownValue(core::kTempoScale, percent));
}
void SpeedPanel::SetPitchShiftingValue(double semitones) {
  ShowValue(Control(core::SpeedKind::Pitch), ShownValue(core::kPitchScale, semitones));
}
void SpeedPanel::SetPlaybackRateValue(double percent) {
  ShowValue(Control(core::SpeedKind::Rate), ShownValue(core::kRateScale, percent));
}

// Expects control.Value to hold the new value already. The list is written before the preview is
// told, and the write reaches the selected rows only.
void SpeedPanel::ApplyAndHear(core::SpeedKind kind, double value) {
  switch (kind) {
    case core::SpeedKind::Tempo:
      ApplyTempoScalingToAllSelected(value);
      m_preview->LiveTempo(value);
      break;
    case core::SpeedKind::Pitch:
      ApplyPitchShiftingToAllSelected(value);
      m_preview->LivePitch(value);
      break;
    case core::SpeedKind::Rate:
      ApplyPlaybackRateToAllSelected(value);
      m_preview->LiveRate(value);
      break;
  }
}

void SpeedPanel::ChangeByUser(core::SpeedKind kind, double value) {
  value = Accepted(kind, value);
  // Shown before it is applied: a dataChanged from the list write then finds the control equal to
  // the item, and ListDataChanged leaves it alone. The other way round, that handler would first
  // show a typed value rounded to a slider position.
  ShowValue(Control(kind), value);
  ApplyAndHear(kind, value);
}

void SpeedPanel::ChangeTempoScaling(double percent) { ChangeByUser(core::SpeedKind::Tempo, percent); }
void SpeedPanel::ChangePitchShifting(double semitones) { ChangeByUser(core::SpeedKind::Pitch, semitones); }

void SpeedPanel::StepBy(const core::SpeedKeyStep& step) {
  // Nothing to change without a file on the tab (the list has the focus, nothing selected).
  if (m_controls->isHidden()) return;
  // A step adds to the exact value, not to the slider's position: with 12.5 typed and a Delta of 1
  // the result is 13.5, as long as the range allows it. Reset takes the button's path, so key and
  // button act alike.
  switch (step.What) {
    case core::SpeedKeyStep::Target::Reset: btResetClick(); break;
    case core::SpeedKeyStep::Target::Tempo: ChangeTempoScaling(GetTempoScalingValue() + step.Delta); break;
    case core::SpeedKeyStep::Target::Pitch: ChangePitchShifting(GetPitchShiftingValue() + step.Delta); break;
  }
}

void SpeedPanel::EditExactValue(core::SpeedKind kind) {
  SpeedControl& control = Control(kind);
  // isHidden reports whether ShowSpeedControls hid the controls, not whether the window happens to
  // be on screen.
  if (!control.Slider->isEnabled() || m_controls->isHidden()) return;
  control.Edit->setValue(control.Value);
  control.Caption->hide();
  control.Edit->show();
  control.Edit->setFocus(Qt::OtherFocusReason);
  control.Edit->selectAll();
}

void SpeedPanel::CloseEditor(SpeedControl& control) {
  // Closing an editor that is already closed has no effect, so focus is not pulled to the slider a
  // second time.
  if (control.Edit->isHidden()) return;
  // Read before hide(), which takes the focus away from the field. The slider gets the focus only
  // if the field had it; a user who has already moved to another widget stays there.
  const bool hadFocus = control.Edit->hasFocus();
  control.Edit->hide();
  control.Caption->show();
  if (hadFocus) control.Slider->setFocus(Qt::OtherFocusReason);
}

// Returning true consumes the click or key. The click counts on release of the left button, and F2
// only without modifiers, so combinations such as Shift+F2 still reach the slider.
bool SpeedPanel::eventFilter(QObject* watched, QEvent* event) {
  for (SpeedControl& c : m_speedControls) {
    if (watched == c.Caption && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      EditExactValue(c.Kind);
      return true;
    }
    if (watched == c.Slider && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
      EditExactValue(c.Kind);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// All selected files receive the same absolute value; it is not added to what each had before.
// With no selection nothing is written.
void SpeedPanel::ApplyTempoScalingToAllSelected(double percent) {
  for (int row : m_state.SelectedRows()) m_state.List().SetTempoScaling(row, percent);
}
void SpeedPanel::ApplyPitchShiftingToAllSelected(double semitones) {
  for (int row : m_state.SelectedRows()) m_state.List().SetPitchShifting(row, semitones);
}
void SpeedPanel::ApplyPlaybackRateToAllSelected(double percent) {
  for (int row : m_state.SelectedRows()) m_state.List().SetPlaybackRate(row, percent);
}

void SpeedPanel::ShowCaption(const SpeedControl& control) {
  const QString caption = core::SpeedValueCaption(*control.Scale, control.Value, m_decimalSeparator);
  control.Caption->setText(caption);
  control.Slider->setAccessibleName(caption);
  // Tempo and rate both change the tempo that is heard, so either one refreshes the BPM line;
  // pitch leaves it as it is.
  if (control.Kind != core::SpeedKind::Pitch && laTempoBpm) ShowBpm();
}

// Without tempo, 0 percent stands in for the tempo change, leaving the effect of the playback rate
// alone.
double SpeedPanel::HeardFactor(bool withTempo) const {
  return core::HeardFactor(withTempo ? GetTempoScalingValue() : 0, GetPlaybackRateValue());
}

// Empty in three cases: no result is held, the result belongs to a file other than the preview's,
// or detection ended without finding a BPM.
std::optional<double> SpeedPanel::DetectedBpm() const {
  if (m_bpmFile.isEmpty() || m_bpmFile != m_preview->State().FileName) return std::nullopt;
  return m_bpm.Bpm;
}

// The tempo as heard, with both tempo and rate applied: 120 detected at a factor of 1.5 gives 180.
std::optional<double> SpeedPanel::CurrentBpm() const {
  const std::optional<double> detected = DetectedBpm();
  if (!detected) return std::nullopt;
  return *detected * HeardFactor(true);
}

namespace {
QString BpmText(double bpm, QChar decimalSeparator) {
  // Whole numbers where the tenth says nothing.
  QString text = std::abs(bpm - std::round(bpm)) < 0.05 ? QString::number(std::llround(bpm))
                                                         : QString::number(bpm, 'f', 1);
  // QString::number writes a point whatever the locale, so the separator is put in afterwards.
  text.replace(QLatin1Char('.'), decimalSeparator);
  return core::Message(core::MessageId::BpmValue).arg(text);
}
}  // namespace

// The state is read from m_bpmFile and m_bpm: no current file gives an empty line, a result for
// another file or none yet means detection is under way, and a matching file without a BPM means
// no steady beat was found.
void SpeedPanel::ShowBpm() {
  QString text;
  const QString& current = m_preview->State().FileName;
  if (current.isEmpty()) {
    text.clear();
  } else if (m_bpmFile != current) {
    text = core::Message(core::MessageId::BpmDetecting);
  } else if (!m_bpm.Bpm) {
    text = core::Message(core::MessageId::BpmNoSteadyBeat);
  } else {
    text = BpmText(*m_bpm.Bpm, m_decimalSeparator);
    if (m_bpm.DoubleBpm) {
      text = core::Message(core::MessageId::BpmOrDouble).arg(text, BpmText(*m_bpm.DoubleBpm, m_decimalSeparator));
    }
    // The heard tempo is worked out from the main estimate only, even when a double is shown
    // beside it. At a factor of exactly 1 it would repeat the detected value, so it is left off.
    const double factor = HeardFactor(true);
    if (factor != 1) {
      text = core::Message(core::MessageId::BpmHeardAt).arg(text, BpmText(*m_bpm.Bpm * factor, m_decimalSeparator));
    }
  }
  // BpmChanged is emitted only when the displayed text differs, so listeners are not called for
  // slider moves that leave the line the same.
  if (laTempoBpm->text() == text) return;
  laTempoBpm->setText(text);
  laTempoBpm->setAccessibleName(text);
  Q_EMIT BpmChanged();
}

void SpeedPanel::ShowDetectedBpm(const QString& path, const core::BpmEstimate& estimate) {
  // Detection may finish after the selection has moved on; an answer for a file that is no longer
  // current is dropped, so it cannot appear under the wrong name.
  if (path != m_preview->State().FileName) return;
  m_bpmFile = path;
  m_bpm = estimate;
  ShowBpm();
}

void SpeedPanel::DetectBpmOfCurrentFile() {
  const QString& current = m_preview->State().FileName;
  // Returning to a file whose result is held keeps that result. An empty name goes on, so that
  // clearing the preview also clears the old BPM.
  if (current == m_bpmFile && !current.isEmpty()) return;
  // Cleared before ShowBpm runs, which then reports detection in progress instead of the previous
  // file's tempo.
  m_bpmFile.clear();
  m_bpm = {};
  m_bpmLoader.Load(current);
  ShowBpm();
}

void SpeedPanel::SliderChange(SpeedControl& control) {
  if (m_state.ValueInitOnly) {
    // The program's own move: the value was set before it, unless the move came from outside
    // (straight on the slider), which the slider's position then tells.
    m_state.ValueInitOnly = false;
    // Positions are compared, not values, so that an exact value lying between two positions
    // survives its own slider move. Only a position that the value does not map to replaces it.
    if (core::ValueToPosition(*control.Scale, control.Value) != control.Slider->value()) {
      control.Value = core::PositionToValue(*control.Scale, control.Slider->value());
    }
    ShowCaption(control);
    return;
  }
  // A move by the user replaces any exact value with the one belonging to the new position.
  control.Value = core::PositionToValue(*control.Scale, control.Slider->value());
  ShowCaption(control);
  ApplyAndHear(control.Kind, control.Value);
}

void SpeedPanel::trbTempoScalingChange() { SliderChange(Control(core::SpeedKind::Tempo)); }
void SpeedPanel::trbPitchShiftingChange() { SliderChange(Control(core::SpeedKind::Pitch)); }
void SpeedPanel::trbPlaybackRateChange() { SliderChange(Control(core::SpeedKind::Rate)); }

// Each value is shown before it is written, for the same reason as in ChangeByUser. The preview is
// told once at the end, through LiveReset, instead of once for each value. Only the selected files
// are reset.
void SpeedPanel::btResetClick() {
  ShowValue(Control(core::SpeedKind::Tempo), 0);
  ApplyTempoScalingToAllSelected(0);
  ShowValue(Control(core::SpeedKind::Pitch), 0);
  ApplyPitchShiftingToAllSelected(0);
  ShowValue(Control(core::SpeedKind::Rate), 0);
  ApplyPlaybackRateToAllSelected(0);
  m_preview->LiveReset();
}

void SpeedPanel::btApplyToAllClick() {
  // Read once before the loop, so every row gets the same three values whatever the list's change
  // signals set off meanwhile. Unlike the sliders, this writes to all rows, selected or not.
  const double tempo = GetTempoScalingValue();
  const double pitch = GetPitchShiftingValue();
  const double rate = GetPlaybackRateValue();
  core::FileList& list = m_state.List();
  for (int row = 0; row < list.Count(); ++row) list.SetSpeeds(row, tempo, pitch, rate);
}

void SpeedPanel::btSelectFirst1Click() { m_state.SelectFirst(); }
void SpeedPanel::btSelectAllClick() { m_state.SelectAll(); }

void SpeedPanel::ShowSpeedControls(bool visible) {
  // The controls are hidden in their own right as well as the panel, because StepBy and
  // EditExactValue ask m_controls whether there is anything to change.
  m_controls->setVisible(visible);
  if (m_prompt) m_prompt->setVisible(!visible);
  setVisible(visible);
}

void SpeedPanel::ListDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
  const QString& current = m_preview->State().FileName;
  if (current.isEmpty()) return;
  // The reported range is cut at the list's count, and the first row holding the current file ends
  // the search. Changes to other files leave the panel untouched, even when those files are
  // selected too.
  for (int row = topLeft.row(); row <= bottomRight.row() && row < m_state.List().Count(); ++row) {
    const core::AudioFileItem& item = m_state.List().Item(row);
    if (item.FilePath != current) continue;
    // Values that reach the current file by another way than these sliders (the command
    // line at start, another panel) are shown; the sliders' own writes, exact values among
    // them, move nothing here.
    if (item.TempoScaling != GetTempoScalingValue()) SetTempoScalingValue(item.TempoScaling);
    if (item.PitchShifting != GetPitchShiftingValue()) SetPitchShiftingValue(item.PitchShifting);
    if (item.PlaybackRate != GetPlaybackRateValue()) SetPlaybackRateValue(item.PlaybackRate);
    return;
  }
}

void SpeedPanel::LoadRow(int row) {
  if (row < 0 || row >= m_state.List().Count()) return;
  // The preview takes the item first, because DetectBpmOfCurrentFile reads the file name from the
  // preview's state.
  m_preview->LoadPreviewItem(m_state.List().Item(row));
  DetectBpmOfCurrentFile();
}

// A single selected file stops the preview and is loaded. With several, a file already in the
// preview stays there and keeps playing, and the first row is loaded only if the preview is empty.
// With none, the preview is stopped and cleared.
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
    // Called after the clearing, when the current name is empty, so the held BPM and its text go
    // too.
    DetectBpmOfCurrentFile();
  }
}

QSize SpeedPanel::ControlsSizeHint() const {
  const QMargins m = layout()->contentsMargins();
  // Asks m_controls directly, since a layout leaves hidden widgets out of its own size hint; this
  // way the space can be known while nothing is selected.
  return m_controls->sizeHint().grownBy(m);
}

}  // namespace vt::ui
