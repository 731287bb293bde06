#pragma once
// A QCoreApplication for the core suite's tests that need an event loop (queued calls, timers):
// made once, on the first call, and kept for the whole run. Test helper; the main thread.

#include <QCoreApplication>

namespace vt::test {

inline void EnsureCoreApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  static int argc = 1;
  static char name[] = "core_test";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* app = new QCoreApplication(argc, argv);
  (void)app;
}

}  // namespace vt::test
