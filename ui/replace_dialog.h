#pragma once
// The "Replace" question of a conversion run about one existing output file. GUI thread.

#include <QDialog>

#include "core/front_end.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace vt::ui {

class ReplaceDialog : public QDialog {
  Q_OBJECT
 public:
  // outputIsSource: the existing file is a source of the run, which is never replaced, so
  // Replace is not offered and the question says why at once.
  ReplaceDialog(const QString& outputPath, QWidget* owner, bool outputIsSource = false);
  // The answer; raCancel when the dialog was closed any other way than by an action button.
  [[nodiscard]] core::TReplaceAction ReplaceAction() const { return m_replaceAction; }

 private:
  void btReplaceClick();
  void btSkipClick();
  void btRenameClick();
  void Answer(core::TReplaceAction one, core::TReplaceAction all);

  core::TReplaceAction m_replaceAction = core::TReplaceAction::raCancel;
  QLabel* laStr = nullptr;
  QCheckBox* cbApplyToAll = nullptr;
  QPushButton* btReplace = nullptr;
  QPushButton* btSkip = nullptr;
  QPushButton* btRename = nullptr;
  QPushButton* btCancel = nullptr;
};

}  // namespace vt::ui
