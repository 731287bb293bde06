/*
 * Keeps one menu action in step with an asynchronous registrar. Initialize has to be called once
 * to look for the library and start the first status run; until then triggers do nothing. A
 * trigger disables the action and starts a register or unregister run, and the end of that run
 * starts a status run, so m_tag, the caption and the enabled state are settled in one place, by
 * the status answer.
 */
#include "ui/shell_extension_toggle.h"

#include <QCoreApplication>

#include <QAction>
#include <QMessageBox>

#include "core/front_end.h"
#include "core/message_table.h"

namespace vt::ui {

namespace {

QString Caption(int tag) {
  return tag == 1 ? QCoreApplication::translate("vt::ui", "Un&register Shell Extension") : QCoreApplication::translate("vt::ui", "&Register Shell Extension");
}

}  // namespace

ShellExtensionToggle::ShellExtensionToggle(QAction& action, const QString& vltextPath, QWidget* messageOwner,
                                           QProcessEnvironment environment)
    : QObject(&action), m_action(action), m_messageOwner(messageOwner),
      m_registrar(vltextPath, std::move(environment)) {
  m_action.setText(Caption(0));
  connect(&m_action, &QAction::triggered, this, &ShellExtensionToggle::actRegUnregShlExtExecute);
  connect(&m_registrar, &core::ShellExtensionRegistrar::Finished, this, &ShellExtensionToggle::RegistrarFinished);
}

void ShellExtensionToggle::Initialize() {
  m_available = m_registrar.ShlExtLibraryExists();
  m_action.setEnabled(m_available);
  if (m_available) m_registrar.Start(core::RegistrarCommand::Status);
}

void ShellExtensionToggle::actRegUnregShlExtExecute() {
  // A trigger during a run is dropped, not queued, so the tag that chooses the command is not read
  // before the status answer.
  if (!m_available || m_registrar.IsRunning()) return;
  // No second trigger while vltext runs; the window itself keeps answering.
  m_action.setEnabled(false);
  m_registrar.Start(m_tag == 1 ? core::RegistrarCommand::Unregister : core::RegistrarCommand::Register);
}

void ShellExtensionToggle::RegistrarFinished(const core::RegistrarResult& result) {
  if (result.Command == core::RegistrarCommand::Status) {
    // A status run that fails counts as not registered, the same as an answer of false, so the
    // next trigger registers.
    SetTag(result.Outcome.Ok() && result.Outcome.Value() ? 1 : 0);
    m_action.setEnabled(m_available);
    Q_EMIT StateSettled();
    return;
  }
  if (!result.Outcome.Ok()) {
    const auto id = result.Command == core::RegistrarCommand::Register
                        ? core::MessageId::ShellExtensionNotRegistered
                        : core::MessageId::ShellExtensionNotUnregistered;
    QMessageBox box(QMessageBox::Critical, core::MessageTitle(core::MessageKind::Error),
                    core::Message(id).arg(result.Outcome.Reason()), QMessageBox::Ok, m_messageOwner);
    box.exec();
  }
  // Whatever vltext said, the caption follows the state it leaves behind.
  m_registrar.Start(core::RegistrarCommand::Status);
}

void ShellExtensionToggle::SetTag(int tag) {
  m_tag = tag;
  m_action.setText(Caption(tag));
}

}  // namespace vt::ui
