#pragma once
// The progress window of a conversion run: the current step, a bar for the file, one for the
// whole run, and Cancel, which only clears the run's continue flag (none: Cancel is disabled).
// GUI thread.

#include <QDialog>

#include "core/front_end.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace vt::ui {

class ProgressWindow : public QDialog {
  Q_OBJECT
 public:
  ProgressWindow(core::ContinueFlag* continueFlag, QWidget* owner);
  // The flag that Cancel clears; nullptr once the run is over.
  void SetContinueFlag(core::ContinueFlag* continueFlag);
  void SetStepText(const QString& text);
  void SetBars(int fileValue, int overallValue);

 protected:
  // Neither the close box nor Alt+F4 ends a run; only Cancel does.
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void btCancelClick();

  core::ContinueFlag* m_continueFlag = nullptr;
  QLabel* laFileProgress = nullptr;
  QProgressBar* prbFileProgress = nullptr;
  QLabel* laOverallProgress = nullptr;
  QProgressBar* prbOverallProgress = nullptr;
  QPushButton* btCancel = nullptr;
};

}  // namespace vt::ui
