#pragma once
// The volume scaling of a normalised conversion, applied to every block the tempo stream
// delivers. Touches only the buffer it is given; any thread.

#include <cstddef>
#include <cstdint>

namespace vt::conversion {

// Scales 16-bit samples in place so that peak (0 to 32767) reaches full level:
// s * 32767 / peak, truncated toward zero and held inside the 16-bit range, so that nothing
// wraps around. A peak of 0 (digital silence) leaves the samples as they are.
void NormalizeDSP(std::int16_t* samples, std::size_t count, int peak);

// The linear gain that takes a measured integrated loudness (LUFS) to targetLufs, lowered where
// the true peak (dBTP) would otherwise pass ceilingDb: a plain gain keeps the sound as it is
// and cannot overshoot, where a limiter would change the loudest parts.
[[nodiscard]] double LoudnessGain(double measuredLufs, double truePeakDb, double targetLufs, double ceilingDb);
// Scales 16-bit samples in place by gain, rounded to the nearest and held inside the 16-bit range.
void ApplyGain(std::int16_t* samples, std::size_t count, double gain);

}  // namespace vt::conversion
