#pragma once
// Where the window's own keys count: while the focus is in one of some widgets (the file list,
// the speed tab) and not in a text field, which keeps every key it types. Shared by the
// keyboard tools that act on the application's key presses. GUI thread.

#include <QPointer>
#include <QWidget>

#include <vector>

class QEvent;
class QKeyEvent;
class QObject;

namespace vt::ui {

// A line edit, text edit, spin box or editable combo box.
[[nodiscard]] bool IsTextField(const QWidget* widget);

class KeyScopes {
 public:
  void Add(QWidget* scope);
  // In an enabled scope and no text field.
  [[nodiscard]] bool Cover(const QWidget* focus) const;

 private:
  std::vector<QPointer<QWidget>> m_scopes;
};

// The press an application-wide filter should look at: a key press or shortcut override that
// reached the focus widget itself (a press travels up the parents when ignored); else null.
[[nodiscard]] const QKeyEvent* PressAtFocus(const QObject* watched, const QEvent* event);

// Takes a press that is ours: the shortcut override is accepted so that no shortcut or mnemonic
// of the window takes it first; true when the press itself is to be acted on.
[[nodiscard]] bool TakePress(QEvent* event);

}  // namespace vt::ui
