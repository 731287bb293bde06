#pragma once
// Combo boxes named for screen readers by what they are for: Qt's own interface reports a combo
// box's current value as its name on this platform ("Ask", "128") and leaves the label to a
// relation that not every reader follows. GUI thread.

namespace vt::ui {

// From now on every combo box reports its accessible name (its label's text) as its name and its
// current text as its value. Once per program, before the first combo box; later calls do nothing.
void NameComboBoxesByTheirLabels();

}  // namespace vt::ui
