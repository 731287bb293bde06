/*
 * Filters key presses for the whole application and hands the ones that mean a speed step to the
 * handler, provided the focused widget lies in an added scope.
 */
#include "ui/speed_keys.h"

#include <QApplication>
#include <QKeyEvent>

namespace vt::ui {

SpeedKeys::SpeedKeys(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {
  qApp->installEventFilter(this);
}

SpeedKeys::~SpeedKeys() {
  // The application object may already be gone, and then qApp is null.
  if (qApp) qApp->removeEventFilter(this);
}

void SpeedKeys::AddScope(QWidget* scope) { m_scopes.Add(scope); }

bool SpeedKeys::eventFilter(QObject* watched, QEvent* event) {
  const QKeyEvent* press = PressAtFocus(watched, event);
  if (!press || !m_scopes.Cover(QApplication::focusWidget())) return false;
  const std::optional<core::SpeedKeyStep> step = core::SpeedKeyStepFor(press->key(), press->modifiers());
  if (!step) return false;
  // Held down, a step repeats like a slider's arrow; a reset counts once.
  if (TakePress(event) && !(press->isAutoRepeat() && step->What == core::SpeedKeyStep::Target::Reset)) {
    m_handler(*step);
  }
  // A repeated reset is consumed too, though it reaches no handler.
  return true;
}

}  // namespace vt::ui
