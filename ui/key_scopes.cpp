/*
 * Sorts out which key presses belong to the window's own keys. PressAtFocus narrows an event to a
 * press at the focus widget, KeyScopes tells whether that widget counts, and TakePress claims the
 * press.
 */
#include "ui/key_scopes.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace vt::ui {

bool IsTextField(const QWidget* w) {
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
      qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) {
    return true;
  }
  const auto* combo = qobject_cast<const QComboBox*>(w);
  return combo && combo->isEditable();
}

void KeyScopes::Add(QWidget* scope) {
  if (scope) m_scopes.emplace_back(scope);
}

bool KeyScopes::Cover(const QWidget* focus) const {
  if (!focus || IsTextField(focus)) return false;
  for (const QPointer<QWidget>& scope : m_scopes) {
    // A destroyed scope has become a null pointer and is passed over; a scope inside a disabled
    // parent counts as disabled too.
    if (scope && (scope == focus || scope->isAncestorOf(focus)) && scope->isEnabled()) return true;
  }
  return false;
}

const QKeyEvent* PressAtFocus(const QObject* watched, const QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return nullptr;
  if (watched != QApplication::focusWidget()) return nullptr;
  return static_cast<const QKeyEvent*>(event);
}

bool TakePress(QEvent* event) {
  // Qt follows an accepted override with the KeyPress itself, which returns true here, so the
  // caller acts once per press.
  if (event->type() != QEvent::ShortcutOverride) return true;
  event->accept();
  return false;
}

}  // namespace vt::ui
