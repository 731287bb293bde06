#pragma once
// A decoding stream over one whole audio file (anything FFmpeg decodes): its facts, its tag
// sources and its PCM. Owned by one thread at a time; not thread-safe.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "audio/pcm_source.h"
#include "core/result.h"
#include "core/tag_extras.h"

namespace vt::audio {

// The kinds of file whose tags are read; everything else (WAV, raw ADTS AAC, MP1, MP2...) is
// Other and carries no tags for the program. Ogg is Vorbis in Ogg; Opus (in Ogg) and FLAC
// carry Vorbis comments too.
enum class StreamType { Other, Ogg, Mp3, Wma, Mp4, Opus, Flac };

// Where the tags of a file come from. Empty members mean "this source is absent".
struct TagSources {
  QByteArray Id3v2;  // the whole ID3v2 block from the "ID3" header on, header size + 10 bytes
  QByteArray Id3v1;  // the 128 bytes starting with "TAG" at the end of the file
  // "KEY=value" strings in the key spellings of the file's own format: Vorbis comments exactly
  // as stored ("TITLE=", "TRACKNUMBER="...), Windows Media attribute names ("Title=",
  // "Author=", "WM/AlbumTitle=", "WM/Year=", "Description=", "WM/TrackNumber="...), MP4
  // metadata ("title=", "artist=", "album=", "date=", "comment=", "track="...).
  QStringList NameValues;
  // Whatever the file holds beyond the five fields the names above give the list.
  core::TagExtras Extras;
};

struct OpenOptions {
  // Walk the whole file once at opening to count its length exactly, for files whose header
  // gives only an estimate (MP3 without a frame index, for example). Costs one demuxing pass.
  bool Prescan = false;
  // Read the file's tags (Tags()). Off for the opens that only want samples (the preview, the
  // overview, the pieces of a long file): TagLib would parse the whole tag, pictures included,
  // each time.
  bool ReadTags = false;
};

class DecodingStream final : public PcmSource {
 public:
  // Fails for anything that is not a readable file with a decodable audio stream; the reason
  // is for logs and warnings.
  [[nodiscard]] static core::Result<std::unique_ptr<DecodingStream>> Open(const QString& path,
                                                                          const OpenOptions& options = {});
  ~DecodingStream() override;
  DecodingStream(const DecodingStream&) = delete;
  DecodingStream& operator=(const DecodingStream&) = delete;

  [[nodiscard]] int SampleRate() const override;
  [[nodiscard]] int Channels() const override;
  // The speaker positions of the channels in the order Read() delivers them, as the bits of a
  // WAV file's channel mask (FFmpeg's native layouts use the same); a file that names none gets
  // the usual layout for its channel count. 0 when its positions have no such bits.
  [[nodiscard]] std::uint32_t ChannelMask() const;
  std::size_t Read(std::int16_t* dst, std::size_t maxSamples) override;
  [[nodiscard]] bool Active() const override;

  // The same samples as Read(), as floats in -1..1 (not clipped), for the time-stretcher.
  std::size_t ReadFloat(float* dst, std::size_t maxSamples);
  // The same without a copy: points at the decoded samples not yet taken (decoding more when
  // there are none) and returns their count, 0 at the end. Valid until the next call.
  std::size_t PeekFloat(const float** samples);
  // Takes count of the samples PeekFloat() showed (whole frames).
  void ConsumeFloat(std::size_t count);

  // A loop of the frames [startFrame, endFrame) for PeekFloat(): on reaching endFrame (or the
  // end of the file) it goes on at startFrame, crossfading 10 ms of what follows the end into
  // the start so that the wrap neither gaps nor clicks. endFrame <= startFrame ends the loop.
  // Any thread: taken at the next PeekFloat().
  void SetLoop(std::int64_t startFrame, std::int64_t endFrame);

  // Ends the stream at that frame of the file, as if the file ended there (a piece of a long
  // file stretched on its own); a negative frame reads to the real end.
  void SetEnd(std::int64_t frame);

  [[nodiscard]] StreamType Type() const;
  // Length of the decoded audio in seconds; 0 when the file tells nothing and no prescan ran.
  // Becomes exact once the stream has been read to its end.
  [[nodiscard]] double LengthSeconds() const;
  [[nodiscard]] std::int64_t FileSize() const;  // bytes
  [[nodiscard]] const TagSources& Tags() const;

  // Seconds of the file delivered so far.
  [[nodiscard]] double PositionSeconds() const;
  // The second of the file of the frame offsetFrames away from the next one delivered
  // (negative: delivered already), along the loop: back across its wraps since the last seek,
  // ahead across its end. For those who hold delivered frames (a time-stretcher) or resume
  // after some still to come. Same thread as reading.
  [[nodiscard]] double PositionSecondsAt(double offsetFrames) const;
  // How often the loop has wrapped since the stream was made (seeks do not reset it), so that
  // a reader sees a wrap in what it has just peeked. Same thread as reading.
  [[nodiscard]] std::uint64_t WrapCount() const;
  // Continues from that second of the file (clamped to 0..length). Seek(0) restarts the file
  // from scratch, so that a second pass delivers exactly the samples of the first.
  bool Seek(double seconds);

 private:
  struct Impl;
  explicit DecodingStream(std::unique_ptr<Impl> impl);
  bool WrapLoop(std::int64_t startFrame, std::int64_t endFrame);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::audio
