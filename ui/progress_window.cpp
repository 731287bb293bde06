/*
 * Lays out the labels, the bars and the Cancel button in one column and hands a Cancel click to
 * the run through a flag that the caller owns. The window stops nothing itself: a click stores
 * false in the flag, and the window stays open until its owner deletes it. Text and bar values
 * come in through SetStepText and SetBars. The flag pointer may be exchanged or taken away at any
 * time through SetContinueFlag.
 */
#include "ui/progress_window.h"

#include <QCoreApplication>

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace vt::ui {

ProgressWindow::ProgressWindow(core::ContinueFlag* continueFlag, QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("fmProgress"));
  setWindowTitle(QCoreApplication::translate("vt::ui", "Progress"));
  // CustomizeWindowHint drops the default title bar buttons, so only the title and the minimize
  // button asked for here remain.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);

  laFileProgress = new QLabel(QCoreApplication::translate("vt::ui", "File: %filename"), this);
  laFileProgress->setObjectName(QStringLiteral("laFileProgress"));
  prbFileProgress = new QProgressBar(this);
  prbFileProgress->setObjectName(QStringLiteral("prbFileProgress"));
  laOverallProgress = new QLabel(QCoreApplication::translate("vt::ui", "Overall Progress:"), this);
  laOverallProgress->setObjectName(QStringLiteral("laOverallProgress"));
  prbOverallProgress = new QProgressBar(this);
  prbOverallProgress->setObjectName(QStringLiteral("prbOverallProgress"));
  for (QProgressBar* bar : {prbFileProgress, prbOverallProgress}) bar->setRange(0, 100);
  // A bar is named by the label above it; the file bar's label is the step, which changes.
  prbFileProgress->setAccessibleName(laFileProgress->text());
  prbOverallProgress->setAccessibleName(QCoreApplication::translate("vt::ui", "Overall Progress"));
  btCancel = new QPushButton(QCoreApplication::translate("vt::ui", "Cancel"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  connect(btCancel, &QPushButton::clicked, this, &ProgressWindow::btCancelClick);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(laFileProgress);
  layout->addWidget(prbFileProgress);
  layout->addWidget(laOverallProgress);
  layout->addWidget(prbOverallProgress);
  layout->addWidget(btCancel, 0, Qt::AlignHCenter);
  setMinimumWidth(285);
  // Comes last because it enables or disables btCancel, which must exist by then.
  SetContinueFlag(continueFlag);
}

// The pointer is kept, not owned: pass nullptr before the flag is destroyed, or a later click
// would write to freed memory.
void ProgressWindow::SetContinueFlag(core::ContinueFlag* continueFlag) {
  m_continueFlag = continueFlag;
  btCancel->setEnabled(continueFlag != nullptr);
}

void ProgressWindow::SetStepText(const QString& text) {
  laFileProgress->setText(text);
  prbFileProgress->setAccessibleName(text);
}

// Both values are percentages; QProgressBar ignores one outside the 0 to 100 set in the
// constructor.
void ProgressWindow::SetBars(int fileValue, int overallValue) {
  prbFileProgress->setValue(fileValue);
  prbOverallProgress->setValue(overallValue);
}

void ProgressWindow::closeEvent(QCloseEvent* event) { event->ignore(); }
// QDialog sends Esc here, and its own version would hide the window in the middle of a run.
void ProgressWindow::reject() {}
void ProgressWindow::btCancelClick() {
  if (m_continueFlag != nullptr) m_continueFlag->store(false);
}

}  // namespace vt::ui
