/*
 * Edits the time-stretch part of the preferences in a modal dialog. ShowSettingsDialog runs the
 * whole sequence: ApplyPreferences copies the values into the controls, exec waits for the user,
 * and only after OK does ChangePreferences copy them back for saving. The two combo boxes hold
 * enum values as item indexes, and together they decide whether the three millisecond fields can
 * be edited. The controls are the only working copy, so Cancel leaves the caller's preferences as
 * they were.
 */
#include "ui/combo_box_accessible.h"

#include <QCoreApplication>
#include "ui/settings_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/time_stretch_settings.h"
#include "ui/spin_edit.h"

namespace vt::ui {

namespace {

// These limits serve both the fields and Bounded, so a loaded value and a typed one obey the same
// range.
constexpr int kMinimumMs = 0;
constexpr int kMaximumMs = 10000;

QLabel* NewLabel(const QString& text, const QString& name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  return label;
}

// The label needs its final text before this call, since the accessible name is copied from it:
// "&Overlap Length (ms):" becomes "Overlap Length (ms):". As the label's buddy, the field gets the
// focus from the label's Alt key.
SpinEdit* NewSpinEdit(const QString& name, int designValue, QLabel* label, QWidget* parent) {
  auto* edit = new SpinEdit(parent);
  edit->setObjectName(name);
  edit->setRange(kMinimumMs, kMaximumMs);
  edit->setValue(designValue);
  label->setBuddy(edit);
  // The accessible name is the label's text without its accelerator mark.
  edit->setAccessibleName(QString(label->text()).remove(u'&'));
  return edit;
}

// Brings a stored number into the fields' range: -5 becomes 0 and 20000 becomes 10000.
int Bounded(int ms) { return std::clamp(ms, kMinimumMs, kMaximumMs); }

}  // namespace

TfmSettings::TfmSettings(QWidget* owner) : QDialog(owner) {
  NameComboBoxesByTheirLabels();
  setObjectName(QStringLiteral("fmSettings"));
  setWindowTitle(QCoreApplication::translate("vt::ui", "Settings"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  grbTimeStretchingAlgo = new QGroupBox(QCoreApplication::translate("vt::ui", "Time-stretching Algorithm:"), this);
  grbTimeStretchingAlgo->setObjectName(QStringLiteral("grbTimeStretchingAlgo"));
  QWidget* g = grbTimeStretchingAlgo;
  laTimeStretchEngine = NewLabel(QCoreApplication::translate("vt::ui", "&Engine:"), QStringLiteral("laTimeStretchEngine"), g);
  cmbTimeStretchEngine = new QComboBox(g);
  cmbTimeStretchEngine->setObjectName(QStringLiteral("cmbTimeStretchEngine"));
  // In the order of the stored values: the index is the preference.
  cmbTimeStretchEngine->addItems({QCoreApplication::translate("vt::ui", "Standard"), QCoreApplication::translate("vt::ui", "High quality (slower)")});
  laTimeStretchEngine->setBuddy(cmbTimeStretchEngine);
  cmbTimeStretchEngine->setAccessibleName(QCoreApplication::translate("vt::ui", "Engine:"));
  laSequenceLength = NewLabel(QCoreApplication::translate("vt::ui", "&Sequence Length (ms):"), QStringLiteral("laSequenceLength"), g);
  // The design values given to the three fields last only until ApplyPreferences sets the stored
  // ones.
  sedSequenceLength = NewSpinEdit(QStringLiteral("sedSequenceLength"), 0, laSequenceLength, g);
  laHint1 = NewLabel(QCoreApplication::translate("vt::ui", "(0 for auto)"), QStringLiteral("laHint1"), g);
  laSeekWindow = NewLabel(QCoreApplication::translate("vt::ui", "Seek &Window (ms):"), QStringLiteral("laSeekWindow"), g);
  sedSeekWindow = NewSpinEdit(QStringLiteral("sedSeekWindow"), 0, laSeekWindow, g);
  laHint2 = NewLabel(QCoreApplication::translate("vt::ui", "(0 for auto)"), QStringLiteral("laHint2"), g);
  laOverlapLength = NewLabel(QCoreApplication::translate("vt::ui", "&Overlap Length (ms):"), QStringLiteral("laOverlapLength"), g);
  sedOverlapLength = NewSpinEdit(QStringLiteral("sedOverlapLength"), core::kDefaultOverlapLength, laOverlapLength, g);
  // Below the three fields and made after them, so that Tab reaches it in reading order.
  laStretchContent = NewLabel(QCoreApplication::translate("vt::ui", "Con&tent:"), QStringLiteral("laStretchContent"), g);
  cmbStretchContent = new QComboBox(g);
  cmbStretchContent->setObjectName(QStringLiteral("cmbStretchContent"));
  // In the order of the stored values, as the engines.
  cmbStretchContent->addItems({QCoreApplication::translate("vt::ui", "Music and general"), QCoreApplication::translate("vt::ui", "Speech")});
  laStretchContent->setBuddy(cmbStretchContent);
  cmbStretchContent->setAccessibleName(QCoreApplication::translate("vt::ui", "Content:"));

  auto* rows = new QGridLayout(grbTimeStretchingAlgo);
  // The row numbers place the controls, not the order of these calls: the content box goes to row
  // 4, below the three fields. Both combo boxes span columns 1 and 2, where the other rows have a
  // field and, for two of them, a hint.
  rows->addWidget(laTimeStretchEngine, 0, 0);
  rows->addWidget(cmbTimeStretchEngine, 0, 1, 1, 2);
  rows->addWidget(laStretchContent, 4, 0);
  rows->addWidget(cmbStretchContent, 4, 1, 1, 2);
  rows->addWidget(laSequenceLength, 1, 0);
  rows->addWidget(sedSequenceLength, 1, 1);
  rows->addWidget(laHint1, 1, 2);
  rows->addWidget(laSeekWindow, 2, 0);
  rows->addWidget(sedSeekWindow, 2, 1);
  rows->addWidget(laHint2, 2, 2);
  rows->addWidget(laOverlapLength, 3, 0);
  rows->addWidget(sedOverlapLength, 3, 1);
  // Connected only now, because adding the first items to an empty combo box already changes its
  // index, and the handler would then run before all the fields exist.
  connect(cmbTimeStretchEngine, &QComboBox::currentIndexChanged, this, &TfmSettings::cmbTimeStretchEngineChange);
  // The same handler serves both boxes, since the state of the fields depends on the two together.
  connect(cmbStretchContent, &QComboBox::currentIndexChanged, this, &TfmSettings::cmbTimeStretchEngineChange);
  // Wide enough for "10000" whatever the desktop's font.
  const int fieldWidth = sedSequenceLength->fontMetrics().horizontalAdvance(QStringLiteral("100000")) + 40;
  // The width is that of six digits, one more than the largest value 10000 has, plus 40 pixels.
  for (SpinEdit* e : {sedSequenceLength, sedSeekWindow, sedOverlapLength}) e->setMinimumWidth(fieldWidth);

  btOk = new QPushButton(QCoreApplication::translate("vt::ui", "OK"), this);
  btOk->setObjectName(QStringLiteral("btOk"));
  btOk->setDefault(true);
  btCancel = new QPushButton(QCoreApplication::translate("vt::ui", "Cancel"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects as well

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOk);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(grbTimeStretchingAlgo);
  layout->addLayout(buttons);
  // Fixes the dialog at its size hint, so it follows the font and the translated texts but cannot
  // be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Call this before exec. The enum values are cast straight to indexes, so the items must stay in
// enum order. A value without an item leaves its box with no selection, which ChangePreferences
// reads back as Standard or Music.
void TfmSettings::ApplyPreferences(const core::Preferences& prefs) {
  sedSequenceLength->setValue(Bounded(prefs.SequenceLength));
  sedSeekWindow->setValue(Bounded(prefs.SeekWindow));
  sedOverlapLength->setValue(Bounded(prefs.OverlapLength));
  cmbTimeStretchEngine->setCurrentIndex(static_cast<int>(prefs.TimeStretchEngine));
  cmbStretchContent->setCurrentIndex(static_cast<int>(prefs.StretchContent));
  // Setting an index that is already current raises no signal, so the fields are brought up to
  // date here in any case.
  cmbTimeStretchEngineChange();
}

// The fields are enabled for the Standard engine with any content but Speech. Standard with Speech
// disables them, and so does High quality with either content.
void TfmSettings::cmbTimeStretchEngineChange() {
  // Speech brings windows of its own.
  const bool standard = cmbTimeStretchEngine->currentIndex() == static_cast<int>(core::TimeStretchEngine::Standard) &&
                        cmbStretchContent->currentIndex() != static_cast<int>(core::StretchContent::Speech);
  // The labels and hints are greyed along with their fields. The numbers stay in place, so
  // switching back shows them unchanged.
  for (QWidget* w : std::initializer_list<QWidget*>{laSequenceLength, sedSequenceLength, laHint1, laSeekWindow,
                                                    sedSeekWindow, laHint2, laOverlapLength, sedOverlapLength}) {
    w->setEnabled(standard);
  }
}

// Meant for after OK, as it overwrites the time-stretch values in prefs and leaves its other
// members alone. The fields must commit first, or value() could return the number from before the
// last typing.
void TfmSettings::ChangePreferences(core::Preferences& prefs) {
  // OK by Enter leaves the focus in a field whose text was not taken yet.
  for (SpinEdit* e : {sedSequenceLength, sedSeekWindow, sedOverlapLength}) e->Commit();
  // Disabled fields are written back too, so the numbers survive a spell with High quality or
  // Speech.
  prefs.SequenceLength = sedSequenceLength->value();
  prefs.SeekWindow = sedSeekWindow->value();
  prefs.OverlapLength = sedOverlapLength->value();
  // Compared rather than cast, so that any other index, including -1 for no selection, ends as
  // Standard; the content below falls back to Music in the same way.
  prefs.TimeStretchEngine = cmbTimeStretchEngine->currentIndex() == static_cast<int>(core::TimeStretchEngine::HighQuality)
                                ? core::TimeStretchEngine::HighQuality
                                : core::TimeStretchEngine::Standard;
  prefs.StretchContent = cmbStretchContent->currentIndex() == static_cast<int>(core::StretchContent::Speech)
                             ? core::StretchContent::Speech
                             : core::StretchContent::Music;
}

// Returns the result of exec, so the caller can tell OK from Cancel. prefs is changed in place,
// and only on OK.
int ShowSettingsDialog(core::Preferences& prefs, QWidget* owner) {
  TfmSettings dialog(owner);
  dialog.ApplyPreferences(prefs);
  const int result = dialog.exec();
  if (result == QDialog::Accepted) {
    // Must come before the save, which is given prefs and would otherwise get the old values.
    dialog.ChangePreferences(prefs);
    core::SaveTimeStretchPreferences(prefs);
  }
  return result;
}

}  // namespace vt::ui
