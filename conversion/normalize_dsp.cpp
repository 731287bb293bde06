#include "conversion/normalize_dsp.h"

#include <algorithm>
#include <cmath>

namespace vt::conversion {

void NormalizeDSP(std::int16_t* samples, std::size_t count, int peak) {
  if (peak <= 0) return;
  const double factor = 32767.0 / peak;
  for (std::size_t k = 0; k < count; ++k) {
    const double scaled = std::trunc(samples[k] * factor);
    samples[k] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
  }
}

}  // namespace vt::conversion
