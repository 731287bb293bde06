#pragma once
// Writes 16-bit PCM into a RIFF WAVE file; the sizes in its header are filled in at the end.
// The samples reach the file in pieces of 64 KiB, and the rest at Finish. One owner thread.

#include <QString>

#include <cstdint>
#include <memory>

#include "audio/pcm_sink.h"

namespace vt::audio {

class WavFileWriter final : public PcmSink {
 public:
  // Creates (or truncates) the file. sampleRate in Hz, channels 1 to 16; channelMask gives their
  // speaker positions (DecodingStream::ChannelMask(); 0 = none known), so that 5.1 stays 5.1.
  // WriteFailed when the file cannot be created.
  [[nodiscard]] static core::Result<std::unique_ptr<WavFileWriter>, EncodeFailure> Open(
      const QString& path, int sampleRate, int channels, std::uint32_t channelMask = 0);
  ~WavFileWriter() override;
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // Fails, and the file stays as written so far, once it would pass the format's 4 GiB limit.
  bool Write(const std::int16_t* samples, std::size_t count) override;
  [[nodiscard]] EncodeResult Finish() override;

 private:
  struct Impl;
  explicit WavFileWriter(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::audio
