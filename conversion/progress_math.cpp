/*
 * Turns positions into bar percentages, giving each of the n items an equal share, which analysis
 * and encoding halve between them when normalizing.
 */
#include "conversion/progress_math.h"

namespace vt::conversion {

double FilePercentage(double position, double length) {
  return length > 0 ? position * 100.0 / length : 0.0;
}

int OverallAtItemStart(int i, int n) {
  return static_cast<int>(static_cast<unsigned>(i) * 100u / static_cast<unsigned>(n));
}

int OverallDuringAnalysis(int i, int n, double p) {
  return static_cast<int>(RoundHalfEven((i * 200.0 + p) / (n * 2.0)));
}

int OverallAfterAnalysis(int i, int n) {
  return static_cast<int>((2u * static_cast<unsigned>(i) + 1u) * 100u /
                          (2u * static_cast<unsigned>(n)));
}

// Index 1 of 4 at p = 50: normalizing gives (300 + 50) / 8 = 43.75, so 44; otherwise 150 / 4 =
// 37.5, so 38.
int OverallDuringEncoding(int i, int n, double p, bool normalizing) {
  if (normalizing) return static_cast<int>(RoundHalfEven(((2.0 * i + 1.0) * 100.0 + p) / (2.0 * n)));
  return static_cast<int>(RoundHalfEven((i * 100.0 + p) / n));
}

}  // namespace vt::conversion
