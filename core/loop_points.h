#pragma once
// An A-B loop of one file, in seconds of the file. A value type; any thread.

namespace vt::core {

// A point not set is negative. On means the preview wraps from B to A.
struct LoopPoints {
  double A = -1;
  double B = -1;
  bool On = false;
  [[nodiscard]] bool IsComplete() const { return A >= 0 && B > A; }
  [[nodiscard]] bool IsEmpty() const { return A < 0 && B < 0; }
  friend bool operator==(const LoopPoints&, const LoopPoints&) = default;
};

}  // namespace vt::core
