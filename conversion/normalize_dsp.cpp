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

namespace {
// Room under the ceiling for the rounding to 16 bits after the gain and for another meter's
// oversampling filter, which finds true peaks a little differently.
constexpr double kCeilingMarginDb = 0.15;
}  // namespace

double LoudnessGain(double measuredLufs, double truePeakDb, double targetLufs, double ceilingDb) {
  const double gainDb = std::min(targetLufs - measuredLufs, ceilingDb - kCeilingMarginDb - truePeakDb);
  return std::pow(10.0, gainDb / 20.0);
}

void ApplyGain(std::int16_t* samples, std::size_t count, double gain) {
  for (std::size_t k = 0; k < count; ++k) {
    samples[k] = static_cast<std::int16_t>(std::clamp(std::nearbyint(samples[k] * gain), -32768.0, 32767.0));
  }
}

}  // namespace vt::conversion
