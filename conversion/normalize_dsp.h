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

}  // namespace vt::conversion
