#include "ui/window_activation.h"

#include <QGuiApplication>
#include <QWidget>

namespace vt::ui {

void BringToFront(QWidget& window, const QByteArray& activationToken) {
  // Qt's Wayland platform hands this token to the compositor with the activation request
  // and then clears it; X11 window managers go by the request alone.
  if (!activationToken.isEmpty() && QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    qputenv("XDG_ACTIVATION_TOKEN", activationToken);
  if (window.isMinimized()) window.showNormal();
  window.show();
  window.raise();
  window.activateWindow();
}

QByteArray ActivationTokenOfStart() {
  const QByteArray wayland = qgetenv("XDG_ACTIVATION_TOKEN");
  return wayland.isEmpty() ? qgetenv("DESKTOP_STARTUP_ID") : wayland;
}

}  // namespace vt::ui
