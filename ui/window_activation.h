#pragma once
// Brings a top-level window to the front when the user has asked for it elsewhere (another
// start of the program, the end of a run). GUI thread.

#include <QByteArray>

class QWidget;

namespace vt::ui {

// activationToken is the desktop's token of the request (XDG_ACTIVATION_TOKEN of the start
// that asked; may be empty): a Wayland compositor lets a window take the focus only with one.
void BringToFront(QWidget& window, const QByteArray& activationToken = {});

// The token this process was started with, for a window of another process to use.
[[nodiscard]] QByteArray ActivationTokenOfStart();

}  // namespace vt::ui
