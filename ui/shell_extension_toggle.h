#pragma once
// The Edit menu's "Register Shell Extension" action: enabled only when vltext lies beside the
// program, its caption following what vltext --status answers, and each trigger registering or
// unregistering through vltext. A failure is shown with vltext's reason. GUI thread.

#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>

#include "core/shell_extension_registrar.h"

class QAction;
class QWidget;

namespace vt::ui {

class ShellExtensionToggle : public QObject {
  Q_OBJECT
 public:
  // action: actRegUnregShlExt, owned by the window; vltextPath: the vltext beside the program;
  // messageOwner: the window that owns the failure message.
  ShellExtensionToggle(QAction& action, const QString& vltextPath, QWidget* messageOwner,
                       QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

  // The start-up check: disables the action for the whole run when vltext is missing, else
  // asks the state (the caption follows when vltext answers).
  void Initialize();

  // 0: not registered (start value), 1: registered, as last learnt.
  [[nodiscard]] int Tag() const { return m_tag; }
  [[nodiscard]] bool IsBusy() const { return m_registrar.IsRunning(); }

 Q_SIGNALS:
  // A run of vltext ended and the caption shows what it learnt.
  void StateSettled();

 private:
  void actRegUnregShlExtExecute();
  void RegistrarFinished(const core::RegistrarResult& result);
  void SetTag(int tag);

  QAction& m_action;
  QPointer<QWidget> m_messageOwner;
  core::ShellExtensionRegistrar m_registrar;
  bool m_available = false;
  int m_tag = 0;
};

}  // namespace vt::ui
