/*
 * Builds the header in memory, storing each number lowest byte first by shifting, so the host's
 * byte order does not matter; WavFileWriter writes it with size 0 on opening and again with the
 * real size in Finish().
 */
#pragma once
// The 44-byte header of a 16-bit PCM RIFF WAVE file. Private to audio/.

#include <array>
#include <cstdint>

namespace vt::audio::detail {

inline std::array<std::uint8_t, 44> WavHeader(int sampleRate, int channels, std::uint32_t dataBytes) {
  std::array<std::uint8_t, 44> h{};
  auto put32 = [&h](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) h[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
  };
  auto put16 = [&h](std::size_t at, std::uint16_t v) {
    h[at] = std::uint8_t(v);
    h[at + 1] = std::uint8_t(v >> 8);
  };
  auto tag = [&h](std::size_t at, const char* four) {
    for (int i = 0; i < 4; ++i) h[at + std::size_t(i)] = std::uint8_t(four[i]);
  };
  const auto blockAlign = std::uint16_t(channels * 2);
  tag(0, "RIFF");
  // Leaves out the first 8 bytes, 44 - 8 = 36; dataBytes above 4294967259 would wrap the sum.
  put32(4, 36 + dataBytes);
  tag(8, "WAVE");
  tag(12, "fmt ");
  put32(16, 16);
  put16(20, 1);  // PCM
  put16(22, std::uint16_t(channels));
  put32(24, std::uint32_t(sampleRate));
  // Bytes per second: 44100 Hz stereo gives 44100 * 4 = 176400.
  put32(28, std::uint32_t(sampleRate) * blockAlign);
  put16(32, blockAlign);
  put16(34, 16);
  tag(36, "data");
  put32(40, dataBytes);
  return h;
}

}  // namespace vt::audio::detail
