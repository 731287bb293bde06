#pragma once
// What an assistive tool does to a control: its accessible actions, called as a screen reader
// calls them, without a mouse click or a key press reaching the widget.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QWidget>

namespace vt::ui::testing {

// The accessible Toggle action of a check box or checkable button.
inline void ToggleAsAssistiveToolDoes(QWidget* control) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
  ASSERT_NE(iface, nullptr);
  QAccessibleActionInterface* actions = iface->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  actions->doAction(QAccessibleActionInterface::toggleAction());
}

}  // namespace vt::ui::testing
