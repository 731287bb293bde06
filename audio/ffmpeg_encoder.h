#pragma once
// Encodes 16-bit interleaved PCM inside the program with FFmpeg's encoders and writes the
// container itself: AAC in MP4 (.m4a, .m4b), FLAC, and Opus in Ogg. The samples are converted
// to the codec's sample format and rate on the way. One owner thread.

#include <QString>

#include <memory>
#include <utility>
#include <vector>

#include "audio/pcm_sink.h"
#include "core/tag_extras.h"

namespace vt::audio {

enum class BuiltInCodec { Aac, Flac, Opus };

struct FfmpegEncoderStart {
  QString Path{};       // the file to write (created or truncated)
  QString ShownAs{};    // the name a failure names instead of Path (a temporary name)
  BuiltInCodec Codec = BuiltInCodec::Aac;
  int SampleRate = 44100;  // of the PCM that will be written, Hz
  int Channels = 2;
  // The rate of the encoded audio; 0 keeps SampleRate where the codec takes it (else the
  // nearest rate it takes).
  int OutputSampleRate = 0;
  int BitRate = 0;            // bits per second, for AAC and Opus
  int CompressionLevel = -1;  // FLAC's 0 to 8; -1 leaves the codec's default
  // The container's tags, key and value ("title", "artist", "album", "date", "track",
  // "comment"); each muxer spells them its own way.
  std::vector<std::pair<QString, QString>> Metadata{};
  // Chapters the muxer writes (MP4 writes Nero's list and a QuickTime chapter track), in the
  // output's milliseconds.
  std::vector<core::TagChapter> Chapters{};
};

class FfmpegEncoder final : public PcmSink {
 public:
  // StartFailed or WriteFailed when the output cannot be begun.
  [[nodiscard]] static core::Result<std::unique_ptr<FfmpegEncoder>, EncodeFailure> Start(
      const FfmpegEncoderStart& start);
  ~FfmpegEncoder() override;
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  bool Write(const std::int16_t* samples, std::size_t count) override;
  // Drains the encoder and completes the container. Ok only when everything was written and
  // the file is not empty.
  [[nodiscard]] EncodeResult Finish() override;

 private:
  struct Impl;
  explicit FfmpegEncoder(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::audio
