#pragma once
// The longest stall of the event loop that a test accepts, in ms: the program's own goal. A
// build with the sanitizers, whose allocator and checks pause threads on their own, is given
// four times as long: its run is for memory and undefined behaviour, not for timing.

namespace vt::test {

#ifdef VT_SANITIZED
inline constexpr double kLoopStallBoundMs = 200.0;
#else
inline constexpr double kLoopStallBoundMs = 50.0;
#endif

}  // namespace vt::test
