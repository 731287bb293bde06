#include "app/stop_signals.h"

namespace vt::app {

StopSignalHandlers::StopSignalHandlers(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a question waiting for its answer on the terminal is interrupted too.
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    m_installed[i] = ::sigaction(kSignals[i], &action, &m_previous[i]) == 0;
}

StopSignalHandlers::~StopSignalHandlers() {
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    if (m_installed[i]) ::sigaction(kSignals[i], &m_previous[i], nullptr);
}

sigset_t StopSignalHandlers::Set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kSignals) sigaddset(&set, s);
  return set;
}

}  // namespace vt::app
