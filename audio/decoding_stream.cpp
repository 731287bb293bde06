#include "audio/decoding_stream.h"

#include <atomic>
#include <vector>
#include "audio/riff_guard.h"

#include <QFile>
#include <cerrno>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "audio/ffmpeg_handles.h"
#include "audio/sample_buffer.h"
#include "core/file_name_bytes.h"
#include "core/file_system.h"
#include "audio/tag_source_reader.h"

namespace vt::audio {

using namespace detail;

namespace {

// Packets in a row the decoder may refuse before the stream counts as ended: a few damaged
// frames are skipped like any player does, a file of garbage ends instead of spinning.
constexpr int kMaxConsecutiveDecodeErrors = 64;
constexpr int kMaxSampleRate = 768000;
constexpr int kMaxChannels = 64;
// Decoded ahead of a seek target and dropped: several MP3 frames (26 ms each) or AAC blocks.
constexpr int kSeekWarmUpMs = 200;
// PCM in a WAV file comes in packets of this many bytes instead of the demuxer's 4 KiB: each
// packet costs a read, an allocation, a decoder call and a conversion call.
constexpr int kWavPcmPacketBytes = 64 * 1024;
// Packets of PCM-labelled WAV data that are looked at for another codec (MP3 or DTS stored as
// PCM): 16 KiB of them find one as well as FFmpeg's 32 do, for a ninth of the probing.
constexpr const char* kWavProbePackets = "4";

// Demuxers that open further files or URLs named inside the input; a file must never make
// the program read something other than itself.
constexpr std::array<std::string_view, 5> kRefusedDemuxers = {"hls", "concat", "dash",
                                                             "webm_dash_manifest", "ffmetadata"};

bool IsRefusedDemuxer(const char* name) {
  return std::find(kRefusedDemuxers.begin(), kRefusedDemuxers.end(), std::string_view(name)) !=
         kRefusedDemuxers.end();
}

std::uint32_t ReadLe32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

StreamType ClassifyStream(const AVFormatContext* fmt, AVCodecID codec) {
  const std::string_view demuxer = fmt->iformat->name;
  if (demuxer == "ogg" && codec == AV_CODEC_ID_VORBIS) return StreamType::Ogg;
  if (demuxer == "ogg" && codec == AV_CODEC_ID_OPUS) return StreamType::Opus;
  if (demuxer == "flac" && codec == AV_CODEC_ID_FLAC) return StreamType::Flac;
  if (demuxer == "mp3" && codec == AV_CODEC_ID_MP3) return StreamType::Mp3;
  if (demuxer == "asf" &&
      (codec == AV_CODEC_ID_WMAV1 || codec == AV_CODEC_ID_WMAV2 || codec == AV_CODEC_ID_WMAPRO ||
       codec == AV_CODEC_ID_WMALOSSLESS || codec == AV_CODEC_ID_WMAVOICE)) {
    return StreamType::Wma;
  }
  if (demuxer.find("mp4") != std::string_view::npos && codec == AV_CODEC_ID_AAC) {
    return StreamType::Mp4;
  }
  return StreamType::Other;
}

std::vector<core::TagChapter> ChaptersOf(const AVFormatContext& format) {
  std::vector<core::TagChapter> chapters;
  for (unsigned i = 0; i < format.nb_chapters; ++i) {
    const AVChapter& c = *format.chapters[i];
    core::TagChapter chapter;
    chapter.StartMs = av_rescale_q(c.start, c.time_base, AVRational{1, 1000});
    chapter.EndMs = std::max(chapter.StartMs, av_rescale_q(c.end, c.time_base, AVRational{1, 1000}));
    if (const AVDictionaryEntry* title = av_dict_get(c.metadata, "title", nullptr, 0))
      chapter.Title = QString::fromUtf8(title->value);
    chapters.push_back(chapter);
  }
  core::SortChapters(chapters);
  return chapters;
}

// "what: FFmpeg's text for rc", as the opening's failures read.
core::Failure AvFailure(QStringView what, int rc) {
  return {what.toString() + QStringLiteral(": ") + QString::fromStdString(AvErrorText(rc))};
}

}  // namespace

struct DecodingStream::Impl {
  QString Path;
  OpenOptions Options;
  std::int64_t FileSizeBytes = 0;
  StreamType Type = StreamType::Other;
  TagSources Tags;

  FormatContextPtr Format;
  CodecContextPtr Decoder;
  SwrPtr Converter;
  PacketPtr Packet{av_packet_alloc()};
  FramePtr Frame{av_frame_alloc()};
  int StreamIndex = -1;
  int Rate = 0;
  int ChannelCount = 0;
  AVRational TimeBase{1, 1};
  std::int64_t StartPts = 0;

  SampleBuffer<float> Pending;  // decoded, not yet delivered, interleaved
  std::size_t PendingPos = 0;
  std::int64_t FramePosition = 0;   // frames of the file delivered so far
  std::int64_t DiscardUntil = -1;   // after a seek: drop decoded frames before this one
  bool Draining = false;
  bool Ended = false;
  bool FromStart = true;            // read from frame 0 without seeking: counts give the length
  int DecodeErrors = 0;

  double Length = 0;

  std::int64_t EndFrame = -1;  // SetEnd(); negative = the file's end

  std::atomic<std::int64_t> LoopStart{0};
  std::atomic<std::int64_t> LoopEnd{0};
  std::vector<float> FadeTail;  // after a wrap: the frames that followed the loop's end
  std::size_t FadeFrames = 0;   // frames of FadeTail mixed in so far
  // The wraps since the last seek, for PositionSecondsAt(): how many, the frame the last one
  // left (the loop's end, or the file's) and the one it went on at.
  int Wraps = 0;
  std::uint64_t WrapTotal = 0;
  std::int64_t WrapFrom = 0;
  std::int64_t WrapTo = 0;

  // What the converter was made for; the output is always Rate and OutLayout.
  AVChannelLayout OutLayout{};
  AVChannelLayout ConverterInLayout{};
  int ConverterInFormat = -1;
  int ConverterInRate = 0;

  ~Impl() {
    av_channel_layout_uninit(&OutLayout);
    av_channel_layout_uninit(&ConverterInLayout);
  }
  bool MakeConverter();

  core::Result<void> OpenDemuxerAndDecoder();
  bool DecodeMore();
  void Prescan();
  // Counting packets beats the header where the header only estimates from the bit rate, and
  // for MP3, whose packets carry the encoder's delay and padding. Elsewhere (Ogg, MP4, ASF)
  // the header is as good or better than the packet durations.
  [[nodiscard]] bool PrescanHelps() const {
    return Length <= 0 || Format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE ||
           std::string_view(Format->iformat->name) == "mp3";
  }
  [[nodiscard]] std::size_t PendingSamples() const { return Pending.size() - PendingPos; }
  // Read to a clean end without a single frame or decoding error, and a WAV file.
  [[nodiscard]] bool IsEmptyWave() const {
    return Ended && FramePosition == 0 && DecodeErrors == 0 && PendingSamples() == 0 &&
           std::string_view(Format->iformat->name) == "wav";
  }
  // Read to the end from the start, the count of frames is the exact length.
  void NoteEnd() {
    if (FromStart && Ended && PendingSamples() == 0) Length = double(FramePosition) / Rate;
  }
};

core::Result<void> DecodingStream::Impl::OpenDemuxerAndDecoder() {
  Format.reset();
  Decoder.reset();
  Converter.reset();
  Pending.clear();
  PendingPos = 0;
  FramePosition = 0;
  DiscardUntil = -1;
  Draining = false;
  Ended = false;
  FromStart = true;
  DecodeErrors = 0;

  // The "file:" prefix keeps a name such as "concat:a|b" or "http:x" a plain file name, and
  // the whitelist keeps anything named inside the file from being fetched.
  const QByteArray url = "file:" + core::EncodeFileName(Path);
  auto whitelist = [] {
    AVDictionary* d = nullptr;
    av_dict_set(&d, "protocol_whitelist", "file", 0);
    return d;
  };
  // Find the format first, so that a demuxer that would open other resources is refused
  // before it opens anything.
  const AVInputFormat* inputFormat = nullptr;
  {
    AVDictionary* probeOptions = whitelist();
    AVIOContext* io = nullptr;
    int rc = avio_open2(&io, url.constData(), AVIO_FLAG_READ, nullptr, &probeOptions);
    av_dict_free(&probeOptions);
    if (rc < 0) return AvFailure(u"cannot read the file", rc);
    rc = av_probe_input_buffer2(io, &inputFormat, url.constData(), nullptr, 0, 0);
    avio_closep(&io);
    if (rc < 0 || inputFormat == nullptr) return core::Failure{QStringLiteral("unknown file format")};
  }
  if (IsRefusedDemuxer(inputFormat->name)) {
    return core::Failure{
        QStringLiteral("the file refers to other files (%1)").arg(QString::fromUtf8(inputFormat->name))};
  }
  AVDictionary* rawOptions = whitelist();
  const bool wav = std::string_view(inputFormat->name) == "wav";
  if (wav) av_dict_set(&rawOptions, "max_probe_packets", kWavProbePackets, 0);
  AVFormatContext* rawFormat = nullptr;
  int rc = avformat_open_input(&rawFormat, url.constData(), inputFormat, &rawOptions);
  av_dict_free(&rawOptions);
  if (rc < 0) return AvFailure(u"cannot read the file", rc);
  Format.reset(rawFormat);
  rc = avformat_find_stream_info(Format.get(), nullptr);
  if (rc < 0) return AvFailure(u"no stream information", rc);

  const AVCodec* codec = nullptr;
  StreamIndex = av_find_best_stream(Format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (StreamIndex < 0 || codec == nullptr) return core::Failure{QStringLiteral("no decodable audio stream")};
  AVStream* stream = Format->streams[StreamIndex];
  // The packets read for the stream information stay as they were; those after them are
  // larger. Other codecs keep the demuxer's packets, which their decoders expect.
  const AVCodecID codecId = stream->codecpar->codec_id;
  const bool pcm = codecId >= AV_CODEC_ID_FIRST_AUDIO && codecId < AV_CODEC_ID_ADPCM_IMA_QT;
  if (wav && pcm) (void)av_opt_set_int(Format.get(), "max_size", kWavPcmPacketBytes, AV_OPT_SEARCH_CHILDREN);
  for (unsigned i = 0; i < Format->nb_streams; ++i) {
    if (int(i) != StreamIndex) Format->streams[i]->discard = AVDISCARD_ALL;
  }
  Decoder.reset(avcodec_alloc_context3(codec));
  if (!Decoder) return core::Failure{QStringLiteral("out of memory")};
  rc = avcodec_parameters_to_context(Decoder.get(), stream->codecpar);
  if (rc < 0) return core::Failure{QStringLiteral("bad codec parameters")};
  Decoder->pkt_timebase = stream->time_base;
  rc = avcodec_open2(Decoder.get(), codec, nullptr);
  if (rc < 0) return AvFailure(u"cannot open the decoder", rc);

  if (Decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    const int n = Decoder->ch_layout.nb_channels;
    av_channel_layout_uninit(&Decoder->ch_layout);
    av_channel_layout_default(&Decoder->ch_layout, n);
  }
  // A second pass reopens the file: if it was replaced by one of another format meanwhile,
  // everything downstream (time-stretcher, mixer, encoder header) is still set for the first.
  if (ChannelCount > 0 && (Decoder->sample_rate != Rate || Decoder->ch_layout.nb_channels != ChannelCount)) {
    return core::Failure{QStringLiteral("the file has changed")};
  }
  Rate = Decoder->sample_rate;
  ChannelCount = Decoder->ch_layout.nb_channels;
  av_channel_layout_uninit(&OutLayout);
  if (av_channel_layout_copy(&OutLayout, &Decoder->ch_layout) < 0) return core::Failure{QStringLiteral("out of memory")};
  if (Rate <= 0 || ChannelCount <= 0) return core::Failure{QStringLiteral("no sample rate or channels")};
  // No real recording goes beyond this; a damaged header that claims more would only size
  // huge buffers everywhere downstream.
  if (Rate > kMaxSampleRate || ChannelCount > kMaxChannels)
    return core::Failure{QStringLiteral("unsupported audio format")};
  TimeBase = stream->time_base;
  StartPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
  Type = ClassifyStream(Format.get(), Decoder->codec_id);
  if (Length <= 0) {
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
      Length = double(stream->duration) * av_q2d(stream->time_base);
    } else if (Format->duration != AV_NOPTS_VALUE && Format->duration > 0) {
      Length = double(Format->duration) / AV_TIME_BASE;
    }
  }
  return {};
}

bool DecodingStream::Impl::MakeConverter() {
  Converter.reset();
  av_channel_layout_uninit(&ConverterInLayout);
  if (Frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || av_channel_layout_check(&Frame->ch_layout) == 0) {
    av_channel_layout_default(&ConverterInLayout, Frame->ch_layout.nb_channels);
  } else if (av_channel_layout_copy(&ConverterInLayout, &Frame->ch_layout) < 0) {
    return false;
  }
  if (ConverterInLayout.nb_channels <= 0 || Frame->sample_rate <= 0) return false;
  SwrContext* raw = nullptr;
  if (swr_alloc_set_opts2(&raw, &OutLayout, AV_SAMPLE_FMT_FLT, Rate, &ConverterInLayout,
                          static_cast<AVSampleFormat>(Frame->format), Frame->sample_rate, 0, nullptr) < 0 ||
      swr_init(raw) < 0) {
    swr_free(&raw);
    return false;
  }
  Converter.reset(raw);
  ConverterInFormat = Frame->format;
  ConverterInRate = Frame->sample_rate;
  return true;
}

// Decodes until new samples are pending or the stream has ended. Returns false at the end.
bool DecodingStream::Impl::DecodeMore() {
  if (!Format || !Decoder) Ended = true;  // a reopening for a second pass failed
  while (!Ended) {
    int rc = avcodec_receive_frame(Decoder.get(), Frame.get());
    if (rc == 0) {
      if (!Converter || Frame->format != ConverterInFormat || Frame->sample_rate != ConverterInRate ||
          av_channel_layout_compare(&Frame->ch_layout, &ConverterInLayout) != 0) {
        // The first frame, or a stream that changes its format on the way (chained or
        // damaged files): convert whatever comes to the format the stream was opened with.
        if (!MakeConverter()) {
          av_frame_unref(Frame.get());
          Ended = true;
          return false;
        }
      }
      const int capacity = swr_get_out_samples(Converter.get(), Frame->nb_samples);
      const std::size_t base = Pending.size();
      Pending.resize(base + std::size_t(std::max(capacity, 0)) * std::size_t(ChannelCount));
      auto* out = reinterpret_cast<std::uint8_t*>(Pending.data() + base);
      const int got = swr_convert(Converter.get(), &out, capacity,
                                  const_cast<const std::uint8_t**>(Frame->extended_data), Frame->nb_samples);
      std::int64_t frameStart = -1;
      if (DiscardUntil >= 0 && Frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        frameStart = av_rescale_q(Frame->best_effort_timestamp - StartPts, TimeBase, AVRational{1, Rate});
      }
      av_frame_unref(Frame.get());
      Pending.resize(base + std::size_t(std::max(got, 0)) * std::size_t(ChannelCount));
      if (DiscardUntil >= 0) {
        // Land exactly on the asked frame: drop what lies before it.
        if (frameStart < 0) frameStart = DiscardUntil;
        const std::int64_t drop = std::clamp<std::int64_t>(DiscardUntil - frameStart, 0, std::max(got, 0));
        if (frameStart + got <= DiscardUntil) {
          Pending.resize(base);
          continue;
        }
        Pending.erase(base, std::size_t(drop) * std::size_t(ChannelCount));
        DiscardUntil = -1;
      }
      if (Pending.size() > base) return true;
      continue;
    }
    if (rc == AVERROR_EOF) {
      Ended = true;
      return false;
    }
    if (rc != AVERROR(EAGAIN)) {
      if (rc == AVERROR_INVALIDDATA && ++DecodeErrors < kMaxConsecutiveDecodeErrors) continue;
      Ended = true;
      return false;
    }
    if (Draining) {
      Ended = true;
      return false;
    }
    rc = av_read_frame(Format.get(), Packet.get());
    if (rc < 0) {
      // End of file or a read error: either way the rest of the decoder's data is the end.
      avcodec_send_packet(Decoder.get(), nullptr);
      Draining = true;
      continue;
    }
    if (Packet->stream_index != StreamIndex) {
      av_packet_unref(Packet.get());
      continue;
    }
    rc = avcodec_send_packet(Decoder.get(), Packet.get());
    av_packet_unref(Packet.get());
    if (rc < 0 && rc != AVERROR(EAGAIN)) {
      if (rc == AVERROR_INVALIDDATA && ++DecodeErrors < kMaxConsecutiveDecodeErrors) continue;
      avcodec_send_packet(Decoder.get(), nullptr);
      Draining = true;
      continue;
    }
    DecodeErrors = 0;
  }
  return false;
}

// Counts the stream's frames from its packets, minus what the decoder is told to skip.
void DecodingStream::Impl::Prescan() {
  std::int64_t duration = 0;
  std::int64_t skippedFrames = 0;
  bool complete = true;
  while (av_read_frame(Format.get(), Packet.get()) >= 0) {
    if (Packet->stream_index == StreamIndex) {
      if (Packet->duration <= 0) complete = false;
      duration += Packet->duration;
      std::size_t sideSize = 0;
      const std::uint8_t* side = av_packet_get_side_data(Packet.get(), AV_PKT_DATA_SKIP_SAMPLES, &sideSize);
      if (side != nullptr && sideSize >= 8) skippedFrames += std::int64_t(ReadLe32(side)) + ReadLe32(side + 4);
    }
    av_packet_unref(Packet.get());
  }
  if (complete && duration > 0) {
    Length = std::max(0.0, double(duration) * av_q2d(TimeBase) - double(skippedFrames) / Rate);
  }
}

DecodingStream::DecodingStream(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
DecodingStream::~DecodingStream() = default;

core::Result<std::unique_ptr<DecodingStream>> DecodingStream::Open(const QString& path, const OpenOptions& options) {
  const core::PathInfo info = core::StatPath(path);
  if (info.Error == ENAMETOOLONG) return core::Failure{QStringLiteral("the path is too long")};
  if (!info.Exists) return core::Failure{QStringLiteral("the file does not exist")};
  if (!info.IsRegularFile) return core::Failure{QStringLiteral("not a file")};
  if (!RiffListsFitTheFile(path))
    return core::Failure{QStringLiteral("a RIFF LIST chunk runs past the end of the file")};
  auto impl = std::make_unique<Impl>();
  impl->Path = path;
  impl->Options = options;
  impl->FileSizeBytes = info.Size;
  if (!impl->Packet || !impl->Frame) return core::Failure{QStringLiteral("out of memory")};
  core::Result<void> demuxer = impl->OpenDemuxerAndDecoder();
  if (!demuxer) return demuxer.Error();
  if (options.Prescan && impl->PrescanHelps()) {
    impl->Prescan();
    demuxer = impl->OpenDemuxerAndDecoder();
    if (!demuxer) return demuxer.Error();
  }
  // A file counts as audio only once something decodes from it; a WAV file whose header
  // promises no samples is audio of no length.
  if (!impl->DecodeMore() && !impl->IsEmptyWave()) return core::Failure{QStringLiteral("no audio could be decoded")};

  if (options.ReadTags) {
    impl->Tags = ReadTagSources(path, impl->FileSizeBytes, impl->Type, std::llround(impl->Length * 1000));
    // TagLib reads no MP4 chapters; the demuxer reads both kinds (Nero's list, QuickTime's track).
    if (impl->Type == StreamType::Mp4 && impl->Tags.Extras.Chapters.empty())
      impl->Tags.Extras.Chapters = ChaptersOf(*impl->Format);
  }
  return std::unique_ptr<DecodingStream>(new DecodingStream(std::move(impl)));
}

int DecodingStream::SampleRate() const { return m_impl->Rate; }
int DecodingStream::Channels() const { return m_impl->ChannelCount; }

std::uint32_t DecodingStream::ChannelMask() const {
  const AVChannelLayout& layout = m_impl->OutLayout;
  if (layout.order != AV_CHANNEL_ORDER_NATIVE || layout.u.mask > 0xFFFFFFFFu) return 0;
  return std::uint32_t(layout.u.mask);
}
StreamType DecodingStream::Type() const { return m_impl->Type; }
double DecodingStream::LengthSeconds() const { return m_impl->Length; }
std::int64_t DecodingStream::FileSize() const { return m_impl->FileSizeBytes; }
const TagSources& DecodingStream::Tags() const { return m_impl->Tags; }

bool DecodingStream::Active() const {
  const Impl& d = *m_impl;
  if (d.EndFrame >= 0 && d.FramePosition >= d.EndFrame) return false;
  return d.PendingSamples() > 0 || !d.Ended;
}

void DecodingStream::SetEnd(std::int64_t frame) { m_impl->EndFrame = frame; }

double DecodingStream::PositionSeconds() const { return double(m_impl->FramePosition) / m_impl->Rate; }

double DecodingStream::PositionSecondsAt(double offsetFrames) const {
  const Impl& d = *m_impl;
  double frame = double(d.FramePosition) + offsetFrames;
  if (offsetFrames < 0 && d.Wraps > 0 && frame < double(d.WrapTo)) {
    // Back before the last wrap: that came from the end it left, and whole passes before it
    // when it wrapped more often.
    double back = double(d.WrapTo) - frame;
    const double pass = double(d.WrapFrom - d.WrapTo);
    for (int w = d.Wraps - 1; w > 0 && pass > 0 && back > pass; --w) back -= pass;
    frame = double(d.WrapFrom) - back;
  }
  const std::int64_t loopEnd = d.LoopEnd.load(std::memory_order_acquire);
  const std::int64_t loopStart = d.LoopStart.load(std::memory_order_relaxed);
  if (offsetFrames > 0 && loopEnd > loopStart && d.FramePosition < loopEnd && frame >= double(loopEnd)) {
    // Ahead past the loop's end: from its start again.
    frame = double(loopStart) + std::fmod(frame - double(loopEnd), double(loopEnd - loopStart));
  }
  return std::max(0.0, frame) / d.Rate;
}

std::size_t DecodingStream::ReadFloat(float* dst, std::size_t maxSamples) {
  Impl& d = *m_impl;
  const std::size_t channels = std::size_t(d.ChannelCount);
  maxSamples -= maxSamples % channels;
  std::size_t written = 0;
  while (written < maxSamples) {
    if (d.PendingSamples() == 0) {
      d.Pending.clear();
      d.PendingPos = 0;
      if (!d.DecodeMore()) break;
    }
    const std::size_t n = std::min(maxSamples - written, d.PendingSamples());
    std::memcpy(dst + written, d.Pending.data() + d.PendingPos, n * sizeof(float));
    d.PendingPos += n;
    written += n;
  }
  d.FramePosition += std::int64_t(written / channels);
  d.NoteEnd();
  return written;
}

std::size_t DecodingStream::PeekFloat(const float** samples) {
  Impl& d = *m_impl;
  const std::int64_t loopEnd = d.LoopEnd.load(std::memory_order_acquire);
  const std::int64_t loopStart = d.LoopStart.load(std::memory_order_relaxed);
  const bool looping = loopEnd > loopStart;
  if (looping && d.FramePosition >= loopEnd) WrapLoop(loopStart, loopEnd);
  if (d.EndFrame >= 0 && d.FramePosition >= d.EndFrame) {
    *samples = nullptr;
    return 0;
  }
  bool fresh = false;
  if (d.PendingSamples() == 0) {
    d.Pending.clear();
    d.PendingPos = 0;
    // A loop whose end lies past the file's end wraps at the file's end.
    if (!d.DecodeMore() && !(looping && d.FramePosition > loopStart && WrapLoop(loopStart, loopEnd) &&
                             (d.PendingSamples() > 0 || d.DecodeMore()))) {
      d.NoteEnd();
      *samples = nullptr;
      return 0;
    }
    fresh = true;
  }
  const std::size_t channels = std::size_t(d.ChannelCount);
  // Crossfade after a wrap, mixed into each newly decoded block once: the start rises as the
  // old end falls.
  const std::size_t fade = d.FadeTail.size() / std::max<std::size_t>(1, channels);
  if (fresh && d.FadeFrames < fade) {
    float* p = d.Pending.data() + d.PendingPos;
    const std::size_t n = std::min(fade - d.FadeFrames, d.PendingSamples() / channels);
    for (std::size_t i = 0; i < n; ++i) {
      const float in = float(d.FadeFrames + i + 1) / float(fade + 1);
      for (std::size_t c = 0; c < channels; ++c) {
        float& v = p[i * channels + c];
        v = v * in + d.FadeTail[(d.FadeFrames + i) * channels + c] * (1 - in);
      }
    }
    d.FadeFrames += n;
  }
  std::size_t count = d.PendingSamples();
  if (looping && d.FramePosition < loopEnd) {
    count = std::min<std::size_t>(count, std::size_t(loopEnd - d.FramePosition) * channels);
  }
  if (d.EndFrame >= 0) count = std::min<std::size_t>(count, std::size_t(d.EndFrame - d.FramePosition) * channels);
  *samples = d.Pending.data() + d.PendingPos;
  return count;
}

void DecodingStream::ConsumeFloat(std::size_t count) {
  Impl& d = *m_impl;
  const std::size_t channels = std::size_t(d.ChannelCount);
  count = std::min(count, d.PendingSamples());
  count -= count % channels;
  d.PendingPos += count;
  d.FramePosition += std::int64_t(count / channels);
}

std::size_t DecodingStream::Read(std::int16_t* dst, std::size_t maxSamples) {
  constexpr std::size_t kChunk = 4096;
  float buffer[kChunk];
  std::size_t written = 0;
  while (written < maxSamples) {
    const std::size_t got = ReadFloat(buffer, std::min(kChunk, maxSamples - written));
    if (got == 0) break;
    FloatToInt16(buffer, dst + written, got);
    written += got;
  }
  return written;
}

std::uint64_t DecodingStream::WrapCount() const { return m_impl->WrapTotal; }

void DecodingStream::SetLoop(std::int64_t startFrame, std::int64_t endFrame) {
  m_impl->LoopStart.store(std::max<std::int64_t>(0, startFrame), std::memory_order_relaxed);
  m_impl->LoopEnd.store(endFrame, std::memory_order_release);
}

bool DecodingStream::WrapLoop(std::int64_t startFrame, std::int64_t endFrame) {
  Impl& d = *m_impl;
  const std::size_t channels = std::size_t(d.ChannelCount);
  // What follows the end, to fade out over the start: up to 10 ms, at most half the loop.
  const std::size_t fade = std::size_t(std::min<std::int64_t>(d.Rate / 100, (endFrame - startFrame) / 2));
  std::vector<float> tail;
  while (tail.size() < fade * channels) {
    if (d.PendingSamples() == 0) {
      d.Pending.clear();
      d.PendingPos = 0;
      if (!d.DecodeMore()) break;
    }
    const std::size_t n = std::min(fade * channels - tail.size(), d.PendingSamples());
    tail.insert(tail.end(), d.Pending.data() + d.PendingPos, d.Pending.data() + d.PendingPos + n);
    d.PendingPos += n;
  }
  const std::int64_t from = d.FramePosition;
  const int wraps = d.Wraps;
  if (!Seek(double(startFrame) / d.Rate)) return false;
  d.FramePosition = startFrame;
  d.Wraps = wraps + 1;
  ++d.WrapTotal;
  d.WrapFrom = from;
  d.WrapTo = startFrame;
  tail.resize(fade * channels, 0.0f);
  d.FadeTail = std::move(tail);
  d.FadeFrames = 0;
  return true;
}

bool DecodingStream::Seek(double seconds) {
  Impl& d = *m_impl;
  d.FadeTail.clear();
  d.Wraps = 0;
  if (!(seconds > 0)) {
    // From scratch: identical samples on every pass, whatever the demuxer's seeking does.
    if (d.OpenDemuxerAndDecoder().Ok()) return true;
    d.Format.reset();
    d.Decoder.reset();
    d.Ended = true;
    return false;
  }
  if (!d.Format || !d.Decoder) return false;
  if (d.Length > 0) seconds = std::min(seconds, d.Length);
  const std::int64_t targetFrame = std::llround(seconds * d.Rate);
  // A decoder that starts cold at the target gives wrong samples there (MP3 without its bit
  // reservoir is silent, AAC without the previous block's overlap is half a window): start a
  // little earlier and drop what comes before the target.
  const std::int64_t warmUp = std::int64_t(d.Rate) * kSeekWarmUpMs / 1000;
  const std::int64_t fromFrame = std::max<std::int64_t>(0, targetFrame - warmUp);
  const std::int64_t ts = d.StartPts + av_rescale_q(fromFrame, AVRational{1, d.Rate}, d.TimeBase);
  if (avformat_seek_file(d.Format.get(), d.StreamIndex, INT64_MIN, ts, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
      av_seek_frame(d.Format.get(), d.StreamIndex, ts, AVSEEK_FLAG_BACKWARD) < 0) {
    return false;
  }
  avcodec_flush_buffers(d.Decoder.get());
  if (d.Converter) swr_init(d.Converter.get());
  d.Pending.clear();
  d.PendingPos = 0;
  d.Draining = false;
  d.Ended = false;
  d.DecodeErrors = 0;
  d.FromStart = false;
  d.DiscardUntil = targetFrame;
  d.FramePosition = targetFrame;
  return true;
}

}  // namespace vt::audio
