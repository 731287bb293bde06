/*
 * Asks what to do with an output file that already exists and turns the clicked button and the
 * check box into a single TReplaceAction. Each action button gives Answer two values, one for this
 * file and one for all files; Answer stores the fitting one and accepts the dialog. Cancel and Esc
 * go through reject and leave the stored action at its initial raCancel. The caller reads
 * ReplaceAction after exec has returned.
 */
#include "ui/replace_dialog.h"

#include <QCoreApplication>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/message_table.h"

namespace vt::ui {

ReplaceDialog::ReplaceDialog(const QString& outputPath, QWidget* owner, bool outputIsSource) : QDialog(owner) {
  setObjectName(QStringLiteral("fmReplace"));
  setWindowTitle(QCoreApplication::translate("vt::ui", "Replace"));
  setModal(true);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  // The path is filled in before the second sentence is appended, so arg works on the first
  // message alone.
  const QString question =
      outputIsSource ? core::Message(core::MessageId::OutputIsSource).arg(outputPath) + u'\n' +
                           core::Message(core::MessageId::SkipOrRenameSource)
                     : core::Message(core::MessageId::ReplaceQuestion).arg(outputPath);
  laStr = new QLabel(question, this);
  laStr->setObjectName(QStringLiteral("laStr"));
  laStr->setWordWrap(true);
  laStr->setMinimumSize(297, 68);
  laStr->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  cbApplyToAll = new QCheckBox(QCoreApplication::translate("vt::ui", "Apply this action to all files"), this);
  cbApplyToAll->setObjectName(QStringLiteral("cbApplyToAll"));

  btReplace = new QPushButton(QCoreApplication::translate("vt::ui", "&Replace"), this);
  btReplace->setObjectName(QStringLiteral("btReplace"));
  btSkip = new QPushButton(QCoreApplication::translate("vt::ui", "&Skip"), this);
  btSkip->setObjectName(QStringLiteral("btSkip"));
  btRename = new QPushButton(QCoreApplication::translate("vt::ui", "Re&name"), this);
  btRename->setObjectName(QStringLiteral("btRename"));
  btCancel = new QPushButton(QCoreApplication::translate("vt::ui", "Cancel"), this);
  btCancel->setObjectName(QStringLiteral("btCancel"));
  // For a source of the run Skip takes over as the default button, so that Enter still has an
  // enabled button to press; otherwise Enter means Replace.
  btReplace->setEnabled(!outputIsSource);
  (outputIsSource ? btSkip : btReplace)->setDefault(true);

  connect(btReplace, &QPushButton::clicked, this, &ReplaceDialog::btReplaceClick);
  connect(btSkip, &QPushButton::clicked, this, &ReplaceDialog::btSkipClick);
  connect(btRename, &QPushButton::clicked, this, &ReplaceDialog::btRenameClick);
  connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);  // Esc rejects as well

  auto* buttons = new QHBoxLayout;
  for (QPushButton* b : {btReplace, btSkip, btRename, btCancel}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(laStr);
  layout->addWidget(cbApplyToAll);
  layout->addLayout(buttons);
  // The dialog keeps to its size hint, so it grows with a long wrapped question and the user
  // cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// The check box is read at the click: Skip gives raSkip, or raSkipAll when it is ticked. The
// action is stored before accept, which ends exec and lets the caller read it.
void ReplaceDialog::Answer(core::TReplaceAction one, core::TReplaceAction all) {
  m_replaceAction = cbApplyToAll->isChecked() ? all : one;
  accept();
}

void ReplaceDialog::btReplaceClick() { Answer(core::TReplaceAction::raReplace, core::TReplaceAction::raReplaceAll); }
void ReplaceDialog::btSkipClick() { Answer(core::TReplaceAction::raSkip, core::TReplaceAction::raSkipAll); }
void ReplaceDialog::btRenameClick() { Answer(core::TReplaceAction::raRename, core::TReplaceAction::raRenameAll); }

}  // namespace vt::ui
