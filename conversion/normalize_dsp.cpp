#include "conversion/normalize_dsp.h"

#include <algorithm>
#include <cmath>

namespace vt::conversion {

void NormalizeDSP(std::int16_t* samples, std::size_t count, int peak) {
  if (peak <= 0) return;
  // Multiplied before dividing: a precomputed factor 32767 / peak is inexact and would leave a
  // sample at the peak one short of full level.
  for (std::size_t k = 0; k < count; ++k) {
    const double scaled = std::trunc(samples[k] * 32767.0 / peak);
    samples[k] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
  }
}

}  // namespace vt::conversion
