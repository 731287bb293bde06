#pragma once
// The time-stretch settings dialog: the engine, and the standard engine's sequence length,
// seek window and overlap length in ms.
// Lives only while it is shown; GUI thread.

#include <QDialog>

#include "core/preferences.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace vt::ui {

class SpinEdit;

class TfmSettings : public QDialog {
  Q_OBJECT
 public:
  explicit TfmSettings(QWidget* owner);

  // Shows the three settings of prefs, each brought into 0..10000, and the engine.
  void ApplyPreferences(const core::Preferences& prefs);
  // Takes the three fields back into prefs, in the same order, then the engine.
  void ChangePreferences(core::Preferences& prefs);

 private:
  // The three fields belong to the standard engine: enabled only while it is chosen, and not
  // for speech, which has windows of its own.
  void cmbTimeStretchEngineChange();

  QGroupBox* grbTimeStretchingAlgo = nullptr;
  QLabel* laTimeStretchEngine = nullptr;
  QComboBox* cmbTimeStretchEngine = nullptr;
  QLabel* laStretchContent = nullptr;
  QComboBox* cmbStretchContent = nullptr;
  QLabel* laSequenceLength = nullptr;
  SpinEdit* sedSequenceLength = nullptr;
  QLabel* laHint1 = nullptr;
  QLabel* laSeekWindow = nullptr;
  SpinEdit* sedSeekWindow = nullptr;
  QLabel* laHint2 = nullptr;
  QLabel* laOverlapLength = nullptr;
  SpinEdit* sedOverlapLength = nullptr;
  QPushButton* btOk = nullptr;
  QPushButton* btCancel = nullptr;
};

// Runs the dialog over owner. On OK the values go into prefs and are written to the
// preferences file at once, changed or not; on Cancel or closing nothing is kept. Returns
// QDialog::Accepted or QDialog::Rejected.
int ShowSettingsDialog(core::Preferences& prefs, QWidget* owner);

}  // namespace vt::ui
