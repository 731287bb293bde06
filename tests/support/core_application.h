#pragma once
// A QCoreApplication for the tests that need an event loop (queued calls, timers) but no
// window: made once, on the first call, and kept for the whole run; the one already there when a
// test program made its own; and a wait that turns its loop. Test helpers; the main thread.

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace vt::test {

inline QCoreApplication& EnsureCoreApplication() {
  if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
  static int argc = 1;
  static char name[] = "vt_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

// Turns the event loop until the condition holds; false after the timeout.
template <typename Pred>
bool WaitWithEvents(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace vt::test
