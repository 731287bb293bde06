#pragma once
// The arithmetic of the two progress bars. Pure functions, any thread.
// Item index i counts from 0, the item count n is at least 1, percentages are 0 to 100.

#include <cstdint>

#include "core/number_text.h"

namespace vt::conversion {

using core::RoundHalfEven;

// Percentage of position within length; 0 when length is not positive.
[[nodiscard]] double FilePercentage(double position, double length);

// The overall bar at the start of an item: i * 100 div n.
[[nodiscard]] int OverallAtItemStart(int i, int n);
// The overall bar during the analysis pass at file percentage p.
[[nodiscard]] int OverallDuringAnalysis(int i, int n, double p);
// The overall bar once the analysis of item i has ended: (2i + 1) * 100 div 2n.
[[nodiscard]] int OverallAfterAnalysis(int i, int n);
// The overall bar after an encoded block at file percentage p; with normalising the encoding
// fills the second half of the item's share.
[[nodiscard]] int OverallDuringEncoding(int i, int n, double p, bool normalizing);

}  // namespace vt::conversion
