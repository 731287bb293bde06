/*
 * Sets the calling thread's nice value to 10 by Linux thread id.
 */
#include "audio/latest_only_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vt::audio {

void LatestOnlyThread::LowerThisThreadsPriority() { setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), 10); }

}  // namespace vt::audio
