/*
 * Builds the message and one or two buttons from the names it is given and connects the buttons
 * straight to the PanelState. It keeps no state of its own, so a click takes effect only through
 * what PanelState does with the selection.
 */
#include "ui/select_prompt.h"

#include <QCoreApplication>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/panel_state.h"
#include "ui/widget_texts.h"

namespace vt::ui {

SelectPrompt::SelectPrompt(const Names& names, const QString& message, PanelState& state, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QString::fromLatin1(names.Prompt));
  auto* label = new QLabel(message, this);
  label->setObjectName(QString::fromLatin1(names.Message));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  label->setAccessibleName(message);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 12, 6, 6);
  layout->addWidget(label);
  layout->addSpacing(6);

  QPushButton* selectFirst =
      NamedButton(names.SelectFirst, QCoreApplication::translate("vt::ui", "Select First"),
                  QCoreApplication::translate("vt::ui", "Select the first audio file in the list"), this);
  layout->addWidget(selectFirst);
  connect(selectFirst, &QPushButton::clicked, &state, &PanelState::SelectFirst);
  // A null name means that the button is neither created nor connected, so the tab offers Select
  // First alone.
  if (names.SelectAll) {
    QPushButton* selectAll =
        NamedButton(names.SelectAll, QCoreApplication::translate("vt::ui", "Select All"),
                    QCoreApplication::translate("vt::ui", "Select all audio files in the list"), this);
    layout->addWidget(selectAll);
    connect(selectAll, &QPushButton::clicked, &state, &PanelState::SelectAll);
  }
  // The stretch takes the spare height and keeps the message and buttons together at the top.
  layout->addStretch(1);
}

}  // namespace vt::ui
