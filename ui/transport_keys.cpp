/*
 * Turns key presses into transport commands while the focus is inside a registered scope. The
 * filter sits on the application object, so it sees an event before the target widget does; it
 * asks KeyFor what the press means for the focused widget and hands a match to the handler.
 * Returning true swallows the event, false lets it travel on.
 */
#include "ui/transport_keys.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>

#include "ui/key_scopes.h"

#include <optional>

namespace vt::ui {

namespace {

// Controls whose own keyboard use is the arrows and Home.
bool MovesWithArrows(const QWidget* w) {
  return qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QComboBox*>(w);
}

// The practice keys: M drops a marker, Ctrl+Left/Right jump between markers, 1 to 9 recall
// the named loops.
std::optional<TransportKeys::Key> PracticeKeyFor(int pressed, Qt::KeyboardModifiers mods) {
  using Key = TransportKeys::Key;
  if (mods == Qt::ControlModifier && pressed == Qt::Key_Left) return Key::PreviousMarker;
  if (mods == Qt::ControlModifier && pressed == Qt::Key_Right) return Key::NextMarker;
  // The Ctrl+arrow tests must come first, as this drops whatever else has a modifier.
  if (mods != Qt::NoModifier) return std::nullopt;
  if (pressed == Qt::Key_M) return Key::AddMarker;
  // Needs NamedLoop1 to NamedLoop9 to stay consecutive in the enum: Key_3 gives NamedLoop1 + 2,
  // which is NamedLoop3.
  if (pressed >= Qt::Key_1 && pressed <= Qt::Key_9) return Key(int(Key::NamedLoop1) + (pressed - Qt::Key_1));
  return std::nullopt;
}

}  // namespace

TransportKeys::TransportKeys(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {
  qApp->installEventFilter(this);
}

TransportKeys::~TransportKeys() {
  // qApp is null once the application object is gone, which this object may outlive.
  if (qApp) qApp->removeEventFilter(this);
}

void TransportKeys::AddScope(QWidget* scope) { m_scopes.Add(scope); }

bool TransportKeys::KeyFor(const QKeyEvent& event, const QWidget* focus, Key* key) const {
  if (!m_scopes.Cover(focus)) return false;
  // Number pad keys carry KeypadModifier; left in, it would fail the exact modifier comparisons.
  const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
  const bool plain = mods == Qt::NoModifier;
  if (const std::optional<Key> practice = PracticeKeyFor(event.key(), mods)) {
    *key = *practice;
    return true;
  }
  switch (event.key()) {
    case Qt::Key_Space:
      // A focused button presses itself with Space, as everywhere else.
      if (!plain || qobject_cast<const QAbstractButton*>(focus)) return false;
      *key = Key::PlayPause;
      return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
      if (!plain || MovesWithArrows(focus)) return false;
      *key = event.key() == Qt::Key_Left ? Key::SkipBack : event.key() == Qt::Key_Right ? Key::SkipForward : Key::ToStart;
      return true;
    // The key is written even when a modifier makes the result false, so read it only after true.
    case Qt::Key_BracketLeft:
      *key = Key::SetA;
      return plain;
    case Qt::Key_BracketRight:
      *key = Key::SetB;
      return plain;
    case Qt::Key_L:
      if (plain) {
        *key = Key::ToggleLoop;
        return true;
      }
      if (mods == Qt::ShiftModifier) {
        *key = Key::ClearLoop;
        return true;
      }
      return false;
    default: return false;
  }
}

bool TransportKeys::eventFilter(QObject* watched, QEvent* event) {
  const QKeyEvent* press = PressAtFocus(watched, event);
  Key key{};
  if (!press || !KeyFor(*press, QApplication::focusWidget(), &key)) return false;
  // A match that TakePress turns down is still swallowed, without reaching the handler.
  if (!TakePress(event)) return true;
  // Auto-repeat passes for the skips alone; a held Space would otherwise keep flipping play/pause.
  if (!press->isAutoRepeat() || key == Key::SkipBack || key == Key::SkipForward) m_handler(key);
  return true;
}

}  // namespace vt::ui
