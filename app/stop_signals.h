#pragma once
// The signals that end a batch run as its Cancel does (SIGINT from Ctrl+C, SIGTERM from a
// service manager or a time limit, SIGHUP when the terminal or ssh session goes away): while
// installed they call a handler instead of ending the program mid-file. Main thread; the
// handler runs in signal context and may only store to lock-free atomics.

#include <array>
#include <csignal>

namespace vt::app {

class StopSignalHandlers {
 public:
  explicit StopSignalHandlers(void (*handler)(int));
  // Puts back what was installed before.
  ~StopSignalHandlers();
  StopSignalHandlers(const StopSignalHandlers&) = delete;
  StopSignalHandlers& operator=(const StopSignalHandlers&) = delete;

  // Every signal of the kind, for a thread to block so that they reach the main thread.
  [[nodiscard]] static sigset_t Set();

 private:
  static constexpr std::array<int, 3> kSignals{SIGINT, SIGTERM, SIGHUP};
  std::array<struct sigaction, 3> m_previous{};
  std::array<bool, 3> m_installed{};
};

}  // namespace vt::app
