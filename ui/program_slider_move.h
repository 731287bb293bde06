#pragma once
// Moving one of the window's own sliders as the program rather than the user. GUI thread.

#include <QSlider>

#include <algorithm>

namespace vt::ui {

// Sets the shared flag right before the move so that the change handler writes nothing back.
// A move to where the slider already is raises no change, so it leaves no flag behind.
inline void MoveSliderAsProgram(bool& valueInitOnly, QSlider* slider, int position) {
  position = std::clamp(position, slider->minimum(), slider->maximum());
  if (slider->value() == position) return;
  valueInitOnly = true;
  slider->setValue(position);
}

}  // namespace vt::ui
