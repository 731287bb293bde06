#pragma once
// What a right-hand tab shows while the list has no selection that the tab can work on: a
// word-wrapped message and the "Select First" (and, on the speed tab, "Select All") buttons.
// The tab's panel hides it when it shows its own controls. GUI thread.

#include <QWidget>

namespace vt::ui {

class PanelState;

class SelectPrompt : public QWidget {
  Q_OBJECT
 public:
  struct Names {
    const char* Prompt;       // object name of this widget
    const char* Message;      // of the label
    const char* SelectFirst;  // of the "Select First" button
    const char* SelectAll;    // of the "Select All" button, or nullptr for none
  };
  SelectPrompt(const Names& names, const QString& message, PanelState& state, QWidget* parent);
};

}  // namespace vt::ui
