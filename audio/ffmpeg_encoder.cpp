/*
 * Takes interleaved 16-bit PCM through an optional converter into a sample queue, cuts the queue
 * into frames of the codec's size, encodes them and hands the packets to the container's muxer.
 * Start sets all of this up through Impl::Begin and returns an object only once the container's
 * header is written. Write then queues and drains block by block, and Finish empties converter,
 * queue and encoder in that order before it completes and closes the file. The first failure stays
 * in Impl, stops further writing and is what Finish reports.
 */
#include "audio/ffmpeg_encoder.h"

#include <algorithm>
#include <cstdlib>

extern "C" {
#include <libavutil/audio_fifo.h>
}

#include "audio/ffmpeg_handles.h"
#include "core/file_name_bytes.h"
#include "core/file_system.h"

namespace vt::audio {

using namespace detail;

namespace {

// An output context owns its file only once avio_open has succeeded.
struct OutputContextDeleter {
  void operator()(AVFormatContext* p) const {
    // The file handle is reached through the context, so it is closed before the context is freed.
    // Finish normally closes it first and leaves pb null, which skips this step.
    if (p->pb != nullptr && (p->oformat->flags & AVFMT_NOFILE) == 0) avio_closep(&p->pb);
    avformat_free_context(p);
  }
};
struct AudioFifoDeleter {
  void operator()(AVAudioFifo* p) const { av_audio_fifo_free(p); }
};
// The memory av_samples_alloc gives to all planes at once.
struct SamplesDeleter {
  void operator()(std::uint8_t* p) const { av_free(p); }
};
using OutputContextPtr = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
using AudioFifoPtr = std::unique_ptr<AVAudioFifo, AudioFifoDeleter>;

// Samples a codec without a fixed frame size is handed at a time.
constexpr int kVariableFrameSamples = 4096;
// 1,048,576 frames; even with 8 channels that is 8,388,608 samples, well inside an int.
constexpr std::size_t kMaxFramesPerCall = 1 << 20;

// A null Codec means that the linked FFmpeg lacks the encoder; Begin checks for that before it
// uses Muxer.
struct CodecChoice {
  const AVCodec* Codec = nullptr;
  const char* Muxer = "";
};

// The muxer is named outright, so the container does not depend on the extension of the path.
CodecChoice ChooseCodec(BuiltInCodec codec) {
  switch (codec) {
    case BuiltInCodec::Aac: return {avcodec_find_encoder(AV_CODEC_ID_AAC), "ipod"};
    case BuiltInCodec::Flac: return {avcodec_find_encoder(AV_CODEC_ID_FLAC), "flac"};
    case BuiltInCodec::Opus: {
      // libopus where FFmpeg has it: FFmpeg's own Opus encoder is experimental.
      const AVCodec* opus = avcodec_find_encoder_by_name("libopus");
      return {opus != nullptr ? opus : avcodec_find_encoder(AV_CODEC_ID_OPUS), "ogg"};
    }
  }
  // Reached only by a value outside the enum; the null codec then makes Begin fail.
  return {};
}

// S16 interleaved when the codec takes it (no conversion at all), else its first format.
AVSampleFormat ChooseSampleFormat(const AVCodec* codec) {
  // A null list means the codec names no formats, so S16 is tried and avcodec_open2 has the last
  // word.
  if (codec->sample_fmts == nullptr) return AV_SAMPLE_FMT_S16;
  for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_S16) return *f;
  return codec->sample_fmts[0];
}

// The wanted rate when the codec takes it, else the nearest one it takes (the higher on a tie).
int ChooseSampleRate(const AVCodec* codec, int wanted) {
  if (codec->supported_samplerates == nullptr) return wanted;
  // 0 stands for "none yet"; it also ends the codec's list, so it cannot be a real entry.
  int best = 0;
  for (const int* r = codec->supported_samplerates; *r != 0; ++r) {
    if (*r == wanted) return wanted;
    const long distance = std::labs(long(*r) - wanted);
    const long bestDistance = std::labs(long(best) - wanted);
    // For 44100 wanted from 48000, 24000 and 16000, the first is taken at distance 3900 and the
    // others, farther away, do not replace it. For 10000 between 8000 and 12000 the tie goes to
    // 12000.
    if (best == 0 || distance < bestDistance || (distance == bestDistance && *r > best)) best = *r;
  }
  return best;
}

}  // namespace

struct FfmpegEncoder::Impl {
  QString ShownAs;
  QString Path;
  // Turns sample counts into frames in Write. The encoder gets the same number of channels, as the
  // converter changes only format and rate.
  int InChannels = 0;
  OutputContextPtr Output;
  // Borrowed: Output owns the stream and frees it.
  AVStream* Stream = nullptr;
  CodecContextPtr Encoder;
  SwrPtr Converter;  // null when the PCM is already in the codec's format and rate
  AudioFifoPtr Fifo;
  FramePtr Frame;
  PacketPtr Packet;
  // Samples per channel in one frame for the encoder.
  int FrameSamples = 0;
  // Counted in samples at the encoder's rate, that is after conversion, which matches its time
  // base of 1/sample_rate.
  std::int64_t NextPts = 0;
  std::unique_ptr<std::uint8_t, SamplesDeleter> ConvertMemory;  // the converter's output
  std::vector<std::uint8_t*> ConvertPlanes;                     // into ConvertMemory
  // In samples per channel, not bytes.
  int ConvertCapacity = 0;
  bool HeaderWritten = false;
  // Set at the start of Finish, so that its work runs once and Write refuses from then on.
  bool Finished = false;
  EncodeResult Failure;

  // Keeps the first failure, since later ones may only follow from it. Returns false so that a
  // caller can fail and return in one statement.
  bool Fail(EncodeStatus status, const QString& why) {
    if (Failure.Ok()) Failure = EncodeFailure{status, why};
    return false;
  }
  bool FailAv(const char* what, int code) {
    return Fail(EncodeStatus::WriteFailed, QStringLiteral("%1 (%2): %3")
                                               .arg(QString::fromLatin1(what), core::DisplayFileName(ShownAs),
                                                    QString::fromStdString(AvErrorText(code))));
  }

  // Sends one frame (null: the end) and writes every packet the encoder has ready.
  bool Encode(AVFrame* frame) {
    // The loop below empties the encoder after each send, so it has room for the next frame and
    // EAGAIN is not expected here.
    int rc = avcodec_send_frame(Encoder.get(), frame);
    if (rc < 0) return FailAv("Cannot encode", rc);
    for (;;) {
      rc = avcodec_receive_packet(Encoder.get(), Packet.get());
      // Both are normal ends: EAGAIN asks for more input, EOF follows once the null frame has
      // flushed everything.
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return true;
      if (rc < 0) return FailAv("Cannot encode", rc);
      // The muxer may have replaced the stream's time base when the header was written. A pts of
      // 480 at 1/24000, for example, becomes 960 at 1/48000.
      av_packet_rescale_ts(Packet.get(), Encoder->time_base, Stream->time_base);
      Packet->stream_index = Stream->index;
      rc = av_interleaved_write_frame(Output.get(), Packet.get());
      av_packet_unref(Packet.get());
      if (rc < 0) return FailAv("Cannot write", rc);
    }
  }

  // Encodes whole frames from the queue; at the end also the last, shorter one, which a codec
  // that takes only whole frames gets padded with silence.
  bool Drain(bool atEnd) {
    const int wholeOnly = (Encoder->codec->capabilities &
                           (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE)) == 0;
    const int channels = Encoder->ch_layout.nb_channels;
    // With frames of 1024 and 2500 samples queued, two frames go out and 452 samples wait for the
    // next call. At the end those 452 go out too, followed by 572 samples of silence if the codec
    // takes only whole frames.
    while (av_audio_fifo_size(Fifo.get()) >= FrameSamples || (atEnd && av_audio_fifo_size(Fifo.get()) > 0)) {
      const int n = std::min(FrameSamples, av_audio_fifo_size(Fifo.get()));
      // The encoder may still hold a reference to the last frame's data, so each round lets go of
      // it and gets a new buffer instead of overwriting the old one.
      av_frame_unref(Frame.get());
      Frame->nb_samples = wholeOnly ? FrameSamples : n;
      Frame->format = Encoder->sample_fmt;
      Frame->sample_rate = Encoder->sample_rate;
      int rc = av_channel_layout_copy(&Frame->ch_layout, &Encoder->ch_layout);
      // The buffer is sized from nb_samples, format and ch_layout, so these must be set first.
      if (rc >= 0) rc = av_frame_get_buffer(Frame.get(), 0);
      if (rc < 0) return FailAv("Cannot encode", rc);
      if (n < Frame->nb_samples)
        av_samples_set_silence(Frame->data, n, Frame->nb_samples - n, channels, Encoder->sample_fmt);
      if (av_audio_fifo_read(Fifo.get(), reinterpret_cast<void**>(Frame->data), n) != n)
        return Fail(EncodeStatus::WriteFailed, QStringLiteral("Out of memory."));
      Frame->pts = NextPts;
      NextPts += n;
      if (!Encode(Frame.get())) return false;
    }
    return true;
  }

  // Converts (or copies) frames input frames of PCM into the queue; null input flushes the
  // converter.
  bool Queue(const std::int16_t* samples, int frames) {
    // Without a converter the queue itself holds interleaved S16, so one plane carries all
    // channels.
    if (!Converter) {
      const void* planes[] = {samples};
      if (av_audio_fifo_write(Fifo.get(), const_cast<void**>(planes), frames) != frames)
        return Fail(EncodeStatus::WriteFailed, QStringLiteral("Out of memory."));
      return true;
    }
    // An upper bound that includes what the converter still holds from earlier calls, so the
    // output always fits.
    const int room = swr_get_out_samples(Converter.get(), frames);
    if (room < 0) return FailAv("Cannot convert", room);
    // The buffer only grows. Memory and capacity are cleared before the new allocation, so a
    // failure leaves no plane pointing at freed memory.
    if (room > ConvertCapacity) {
      ConvertMemory.reset();
      ConvertCapacity = 0;
      ConvertPlanes.assign(std::size_t(Encoder->ch_layout.nb_channels), nullptr);
      const int rc = av_samples_alloc(ConvertPlanes.data(), nullptr, Encoder->ch_layout.nb_channels, room,
                                      Encoder->sample_fmt, 0);
      if (rc < 0) return FailAv("Cannot convert", rc);
      // The first plane is the start of the single block, so owning it owns them all.
      ConvertMemory.reset(ConvertPlanes[0]);
      ConvertCapacity = room;
    }
    const std::uint8_t* in[] = {reinterpret_cast<const std::uint8_t*>(samples)};
    const int got = swr_convert(Converter.get(), ConvertPlanes.data(), ConvertCapacity,
                                samples != nullptr ? in : nullptr, frames);
    if (got < 0) return FailAv("Cannot convert", got);
    // The converter may give nothing yet while its filter fills; that is not an error.
    if (got > 0 && av_audio_fifo_write(Fifo.get(), reinterpret_cast<void**>(ConvertPlanes.data()), got) != got)
      return Fail(EncodeStatus::WriteFailed, QStringLiteral("Out of memory."));
    return true;
  }

  // The context owns what is added: avformat_free_context frees each chapter and its metadata.
  bool AddChapters(const std::vector<core::TagChapter>& chapters) {
    if (chapters.empty()) return true;
    // FFmpeg frees this list with its own allocator, so it must come from that one, not from new.
    auto** list = static_cast<AVChapter**>(av_realloc_array(nullptr, chapters.size(), sizeof(AVChapter*)));
    if (list == nullptr) return false;
    Output->chapters = list;
    for (const core::TagChapter& c : chapters) {
      auto* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
      if (chapter == nullptr) return false;
      // The count rises only as an entry is stored, so a failure midway leaves the context with
      // valid chapters alone to free.
      Output->chapters[Output->nb_chapters++] = chapter;
      // The count is already raised, so ids start at 1.
      chapter->id = Output->nb_chapters;
      chapter->time_base = AVRational{1, 1000};
      chapter->start = c.StartMs;
      // A chapter whose end lies before its start gets length zero: 5000 to 0 becomes 5000 to
      // 5000.
      chapter->end = std::max(c.EndMs, c.StartMs);
      if (!c.Title.isEmpty()) av_dict_set(&chapter->metadata, "title", c.Title.toUtf8().constData(), 0);
    }
    return true;
  }

  EncodeResult Begin(const FfmpegEncoderStart& start);
};

// The order matters: the encoder is opened before its parameters are copied to the stream, and
// tags and chapters are in place before the header is written. The file is created only after all
// other setup has succeeded, so an earlier failure leaves an existing file untouched.
EncodeResult FfmpegEncoder::Impl::Begin(const FfmpegEncoderStart& start) {
  const auto startFailed = [&](const QString& why) {
    return EncodeResult{EncodeFailure{EncodeStatus::StartFailed, why}};
  };
  if (start.SampleRate <= 0 || start.Channels < 1 || start.Channels > 8)
    return startFailed(QStringLiteral("No audio format."));
  const CodecChoice choice = ChooseCodec(start.Codec);
  if (choice.Codec == nullptr) return startFailed(QStringLiteral("This FFmpeg has no encoder for the format."));

  AVFormatContext* rawOutput = nullptr;
  // The explicit protocol keeps FFmpeg from reading a colon in the file name as the end of a
  // protocol name.
  const QByteArray url = "file:" + core::EncodeFileName(start.Path);
  int rc = avformat_alloc_output_context2(&rawOutput, nullptr, choice.Muxer, url.constData());
  if (rc < 0 || rawOutput == nullptr)
    return startFailed(QStringLiteral("This FFmpeg cannot write the container: %1")
                           .arg(QString::fromStdString(AvErrorText(rc))));
  Output.reset(rawOutput);

  Encoder.reset(avcodec_alloc_context3(choice.Codec));
  if (!Encoder) return startFailed(QStringLiteral("Out of memory."));
  Encoder->sample_fmt = ChooseSampleFormat(choice.Codec);
  Encoder->sample_rate =
      ChooseSampleRate(choice.Codec, start.OutputSampleRate > 0 ? start.OutputSampleRate : start.SampleRate);
  av_channel_layout_default(&Encoder->ch_layout, start.Channels);
  Encoder->time_base = AVRational{1, Encoder->sample_rate};
  if (start.BitRate > 0) Encoder->bit_rate = start.BitRate;
  if (start.CompressionLevel >= 0) Encoder->compression_level = start.CompressionLevel;
  // Such containers keep the codec's setup data in their header, so the encoder must be told
  // before it is opened.
  if ((Output->oformat->flags & AVFMT_GLOBALHEADER) != 0) Encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // avcodec_open2 refuses an experimental encoder without this; the fallback for Opus needs it.
  if (choice.Codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) Encoder->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
  rc = avcodec_open2(Encoder.get(), choice.Codec, nullptr);
  if (rc < 0) return startFailed(QStringLiteral("Cannot start the encoder: %1").arg(QString::fromStdString(AvErrorText(rc))));
  // Known only after the encoder is open; 0 means it takes frames of varying size.
  FrameSamples = Encoder->frame_size > 0 ? Encoder->frame_size : kVariableFrameSamples;

  Stream = avformat_new_stream(Output.get(), nullptr);
  if (Stream == nullptr) return startFailed(QStringLiteral("Out of memory."));
  Stream->time_base = Encoder->time_base;
  rc = avcodec_parameters_from_context(Stream->codecpar, Encoder.get());
  if (rc < 0) return startFailed(QString::fromStdString(AvErrorText(rc)));

  // Channel counts are equal on both sides, so only format and rate decide whether a converter is
  // needed.
  if (Encoder->sample_fmt != AV_SAMPLE_FMT_S16 || Encoder->sample_rate != start.SampleRate) {
    AVChannelLayout inLayout{};
    av_channel_layout_default(&inLayout, start.Channels);
    SwrContext* raw = nullptr;
    rc = swr_alloc_set_opts2(&raw, &Encoder->ch_layout, Encoder->sample_fmt, Encoder->sample_rate, &inLayout,
                             AV_SAMPLE_FMT_S16, start.SampleRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    Converter.reset(raw);
    // A failed allocation ends the test early, so swr_init is not called on a null converter.
    if (rc < 0 || (rc = swr_init(Converter.get())) < 0)
      return startFailed(QStringLiteral("Cannot convert the samples: %1").arg(QString::fromStdString(AvErrorText(rc))));
  }
  // Only a starting size: av_audio_fifo_write enlarges the queue when needed.
  Fifo.reset(av_audio_fifo_alloc(Encoder->sample_fmt, start.Channels, FrameSamples * 2));
  Frame.reset(av_frame_alloc());
  Packet.reset(av_packet_alloc());
  if (!Fifo || !Frame || !Packet) return startFailed(QStringLiteral("Out of memory."));

  for (const auto& [key, value] : start.Metadata)
    av_dict_set(&Output->metadata, key.toUtf8().constData(), value.toUtf8().constData(), 0);

  if (!AddChapters(start.Chapters)) return startFailed(QStringLiteral("Out of memory."));

  rc = avio_open(&Output->pb, url.constData(), AVIO_FLAG_WRITE);
  if (rc < 0)
    return EncodeFailure{EncodeStatus::WriteFailed, QStringLiteral("Cannot create %1: %2")
                                                        .arg(core::DisplayFileName(ShownAs),
                                                             QString::fromStdString(AvErrorText(rc)))};
  AVDictionary* rawOptions = nullptr;
  // The index in front, so that a player or a streaming server can start at once; it costs
  // one more pass over a file that is still in the cache.
  if (start.Codec == BuiltInCodec::Aac) av_dict_set(&rawOptions, "movflags", "+faststart", 0);
  rc = avformat_write_header(Output.get(), &rawOptions);
  // avformat_write_header leaves the options it did not use in the dictionary, so it is freed on
  // success and failure alike.
  av_dict_free(&rawOptions);
  if (rc < 0) {
    FailAv("Cannot write", rc);
    return Failure;
  }
  HeaderWritten = true;
  return {};
}

FfmpegEncoder::FfmpegEncoder(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

// Completes a file whose owner never called Finish. The result is lost here, so whoever needs it
// must call Finish.
FfmpegEncoder::~FfmpegEncoder() {
  if (!m_impl->Finished) (void)Finish();
}

core::Result<std::unique_ptr<FfmpegEncoder>, EncodeFailure> FfmpegEncoder::Start(const FfmpegEncoderStart& start) {
  auto impl = std::make_unique<Impl>();
  impl->Path = start.Path;
  impl->ShownAs = start.ShownAs.isEmpty() ? start.Path : start.ShownAs;
  impl->InChannels = start.Channels;
  // Begin names the file from ShownAs in its messages, so the fields above are set first.
  EncodeResult begun = impl->Begin(start);
  if (!begun.Ok()) {
    impl->Finished = true;
    return begun.Error();
  }
  return std::unique_ptr<FfmpegEncoder>(new FfmpegEncoder(std::move(impl)));
}

// Returns false after a failure or after Finish. Draining after each block leaves less than one
// frame in the queue between calls. 3,000,000 stereo samples, for example, are 1,500,000 frames
// and go through as 1,048,576 and 451,424.
bool FfmpegEncoder::Write(const std::int16_t* samples, std::size_t count) {
  Impl& d = *m_impl;
  if (!d.Failure.Ok() || d.Finished) return false;
  const std::size_t channels = std::size_t(d.InChannels);
  // Whole frames only; the sources deliver nothing else. FFmpeg counts samples in int.
  std::size_t frames = count / channels;
  while (frames > 0) {
    const int n = int(std::min<std::size_t>(frames, kMaxFramesPerCall));
    if (!d.Queue(samples, n) || !d.Drain(false)) return false;
    samples += std::size_t(n) * channels;
    frames -= std::size_t(n);
  }
  return true;
}

EncodeResult FfmpegEncoder::Finish() {
  Impl& d = *m_impl;
  if (d.Finished) return EncodeFailure{EncodeStatus::WriteFailed, QStringLiteral("Finished twice.")};
  d.Finished = true;
  // The converter's tail must reach the queue before the drain sends the last, shorter frame; only
  // then may the null frame end the encoder.
  if (d.Failure.Ok() && d.Converter) (void)d.Queue(nullptr, 0);
  if (d.Failure.Ok() && d.Drain(true)) (void)d.Encode(nullptr);
  if (d.HeaderWritten) {
    // The trailer completes even a failed file, so that what was written stays readable.
    if (const int rc = av_write_trailer(d.Output.get()); rc < 0) d.FailAv("Cannot write", rc);
  }
  // Closing writes out buffered bytes, so an error such as a full disk can still show up here and
  // be reported, which the deleter could not do.
  if (d.Output && d.Output->pb != nullptr) {
    if (const int rc = avio_closep(&d.Output->pb); rc < 0) d.FailAv("Cannot write", rc);
  }
  if (d.Failure.Ok()) {
    // Checked after closing, when the size on disk is final.
    const core::PathInfo info = core::StatPath(d.Path);
    if (!info.Exists || info.Size <= 0)
      d.Fail(EncodeStatus::NoOutput, QStringLiteral("No output file %1 was written.").arg(core::DisplayFileName(d.ShownAs)));
  }
  return d.Failure;
}

}  // namespace vt::audio
