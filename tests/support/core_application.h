#pragma once
// A QCoreApplication for the tests that need an event loop (queued calls, timers) but no
// window: made once, on the first call, and kept for the whole run; the one already there when a
// test program made its own. Test helper; the main thread.

#include <QCoreApplication>

namespace vt::test {

inline QCoreApplication& EnsureCoreApplication() {
  if (QCoreApplication* existing = QCoreApplication::instance()) return *existing;
  static int argc = 1;
  static char name[] = "vt_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  return *app;
}

}  // namespace vt::test
