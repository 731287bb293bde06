#pragma once
// The header of a 16-bit PCM RIFF WAVE file. Private to audio/.

#include <cstdint>
#include <vector>

namespace vt::audio::detail {

// The plain header's 44 bytes, and the 68 of the extensible one.
constexpr std::size_t kPlainWavHeaderBytes = 44;
constexpr std::size_t kExtensibleWavHeaderBytes = 68;

// The speaker positions that readers assume for a plain header: centre for mono, left and
// right for stereo (WAVE_FORMAT_EXTENSIBLE's bits, which FFmpeg's native layouts share).
constexpr std::uint32_t PlainChannelMask(int channels) {
  return channels == 1 ? 0x4u : channels == 2 ? 0x3u : 0u;
}

// channelMask gives the channels' speaker positions (0 = none known). The extensible format,
// which carries the mask, is written when a reader could not know the positions otherwise:
// more than two channels, or one or two in other places than a plain header implies.
// Readers guess a plain header's surround layout, and guess differently.
inline std::vector<std::uint8_t> WavHeader(int sampleRate, int channels, std::uint32_t dataBytes,
                                           std::uint32_t channelMask = 0) {
  const bool extensible = channelMask != 0 && (channels > 2 || channelMask != PlainChannelMask(channels));
  std::vector<std::uint8_t> h(extensible ? kExtensibleWavHeaderBytes : kPlainWavHeaderBytes);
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
  const auto fmtBytes = std::uint32_t(extensible ? 40 : 16);
  tag(0, "RIFF");
  put32(4, std::uint32_t(h.size() - 8) + dataBytes);
  tag(8, "WAVE");
  tag(12, "fmt ");
  put32(16, fmtBytes);
  put16(20, extensible ? 0xFFFE : 1);  // WAVE_FORMAT_EXTENSIBLE or PCM
  put16(22, std::uint16_t(channels));
  put32(24, std::uint32_t(sampleRate));
  put32(28, std::uint32_t(sampleRate) * blockAlign);
  put16(32, blockAlign);
  put16(34, 16);
  if (extensible) {
    put16(36, 22);  // the extension's size
    put16(38, 16);  // valid bits per sample
    put32(40, channelMask);
    // KSDATAFORMAT_SUBTYPE_PCM, 00000001-0000-0010-8000-00AA00389B71
    constexpr std::uint8_t kPcm[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                       0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    for (std::size_t i = 0; i < 16; ++i) h[44 + i] = kPcm[i];
  }
  const std::size_t data = 20 + fmtBytes;
  tag(data, "data");
  put32(data + 4, dataBytes);
  return h;
}

}  // namespace vt::audio::detail
