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
  m_message = new QLabel(message, this);
  m_message->setObjectName(QString::fromLatin1(names.Message));
  m_message->setWordWrap(true);
  m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  m_message->setAccessibleName(message);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 12, 6, 6);
  layout->addWidget(m_message);
  layout->addSpacing(6);

  m_selectFirst = NamedButton(names.SelectFirst, QCoreApplication::translate("vt::ui", "Select First"),
                              QCoreApplication::translate("vt::ui", "Select the first audio file in the list"), this);
  layout->addWidget(m_selectFirst);
  connect(m_selectFirst, &QPushButton::clicked, &state, &PanelState::SelectFirst);
  if (names.SelectAll) {
    m_selectAll = NamedButton(names.SelectAll, QCoreApplication::translate("vt::ui", "Select All"),
                              QCoreApplication::translate("vt::ui", "Select all audio files in the list"), this);
    layout->addWidget(m_selectAll);
    connect(m_selectAll, &QPushButton::clicked, &state, &PanelState::SelectAll);
  }
  layout->addStretch(1);
}

}  // namespace vt::ui
