#pragma once
// The speed keys (tempo, pitch, back to the file's own) while the focus is in one of the given
// scopes and not in a text field; what each press means is core::SpeedKeyStepFor's table.
// GUI thread.

#include <QObject>

#include <functional>

#include "core/speed_key_step.h"
#include "ui/key_scopes.h"

namespace vt::ui {

class SpeedKeys : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(const core::SpeedKeyStep&)>;

  // Watches the application's key presses; handler gets the speed keys pressed in a scope.
  explicit SpeedKeys(Handler handler, QObject* parent = nullptr);
  ~SpeedKeys() override;

  void AddScope(QWidget* scope);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Handler m_handler;
  KeyScopes m_scopes;
};

}  // namespace vt::ui
