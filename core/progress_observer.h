#pragma once
// Receives the progress of a conversion run, one whole value per change, in order, on the
// observer's own thread (a run on a worker thread reaches it through conversion's
// FrontEndRelay). Implemented by the progress window, the terminal and the scripted test fake.

#include "core/front_end.h"
#include "core/run_progress.h"

namespace vt::core {

class ProgressObserver {
 public:
  virtual ~ProgressObserver() = default;

  virtual void ProgressChanged(const RunProgress& progress) = 0;

  // The flag that the display's Cancel clears, from the start of a run until its end, when
  // this is called again with nullptr. A display without Cancel ignores it.
  virtual void SetContinueFlag(ContinueFlag* /*flag*/) {}
};

}  // namespace vt::core
