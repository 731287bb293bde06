#include "conversion/item_pipeline.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/decoding_stream.h"
#include "audio/encoder_process.h"
#include "audio/ffmpeg_encoder.h"
#include "audio/mono_mixer.h"
#include "audio/stretch_parameters.h"
#include "audio/tempo_stream.h"
#include "audio/wav_file_writer.h"
#include "conversion/encoder_command_line.h"
#include "conversion/encoder_lookup.h"
#include "conversion/normalize_dsp.h"
#include "conversion/output_naming.h"
#include "conversion/output_resolver.h"
#include "conversion/partial_output.h"
#include "conversion/progress_math.h"
#include "conversion/segmented_stream.h"
#include "core/file_name_bytes.h"
#include "core/file_path.h"
#include "core/file_system.h"
#include "core/message_table.h"

namespace vt::conversion {
namespace {

// One block of 20000 bytes of 16-bit samples.
constexpr std::size_t kBlockSamples = 10000;
// The analysis refreshes the progress once per this many level readings.
constexpr int kReadingsPerRefresh = 100;

void Warn(core::FrontEnd& frontEnd, const QString& text) {
  frontEnd.ShowMessage(core::MessageKind::Warning, text);
}

// The largest channel level of the whole stream, 0 to 32767; leaves the stream at its end.
template <class Stretched>
int AnalysePeak(Stretched& tempo, ItemProgress& progress) {
  (void)tempo.Seek(0);
  int peak = 0;
  int readings = 0;
  while (tempo.Active()) {
    const auto level = tempo.ReadLevel();
    if (!level) break;
    peak = std::max(peak, level->Peak);
    if (++readings == kReadingsPerRefresh) {
      readings = 0;
      progress.SetPosition(FilePercentage(tempo.PositionSeconds(), tempo.LengthSeconds()));
    }
  }
  return std::min(peak, 32767);
}

// Where the encoded samples go: the encoder's standard input, the built-in encoder or the WAV
// file, each writing the partial file partialName in the output folder. Null, with the reason
// in failure, when it cannot be started.
std::unique_ptr<audio::PcmSink> StartSink(const ItemContext& context, const ResolvedOutput& output,
                                          const QString& partialName, int sampleRate, int channels,
                                          std::uint32_t channelMask,
                                          QString& failure) {
  EncoderCommandInput input;
  input.EncoderPath = context.EncoderPath;
  input.OutputName = partialName;
  input.Tags = context.Items[static_cast<std::size_t>(context.Index)].Tags;
  input.Autonumerate = context.Autonumerate;
  input.ListPosition = context.Index + 1;
  if (UsesBuiltInEncoder(context.Options.OutputFormat, context.EncoderPath)) {
    audio::FfmpegEncoderStart start = BuiltInEncoderStart(context.Options, input, sampleRate, channels);
    start.Path = output.Folder + partialName;
    start.ShownAs = output.Name;
    auto started = audio::FfmpegEncoder::Start(start);
    failure = started.Failure.Detail;
    return std::move(started.Encoder);
  }
  const EncoderCommand command = BuildEncoderCommandLine(context.Options, input);
  if (command.Pcm) {
    auto opened = audio::WavFileWriter::Open(output.Folder + command.CommandLine, sampleRate, channels, channelMask);
    failure = opened.Failure.Detail;
    return std::move(opened.Writer);
  }
  // The line is never handed to a shell: its arguments are recovered by the quoting rule.
  QStringList arguments = SplitCommandLine(command.CommandLine);
  if (arguments.isEmpty()) return nullptr;
  audio::EncoderStart start;
  start.Program = arguments.takeFirst();
  start.Arguments = arguments;
  // Absolute here: the encoder process would make a relative folder absolute through Qt, whose
  // current folder has U+FFFD for bytes that are not UTF-8, and then miss the finished output.
  start.WorkingDirectory =
      output.Folder.isEmpty() || QDir::isAbsolutePath(output.Folder) ? output.Folder
                                                                     : core::CurrentDirectory() + u'/' + output.Folder;
  start.SampleRate = sampleRate;
  start.Channels = channels;
  start.OutputFile = partialName;
  start.OutputShownAs = output.Name;
  // An encoder that keeps the run waiting (a full pipe, the wait for its end) must not hold up a
  // cancel: the wait looks at it as the loop does between blocks.
  start.CancelRequested = [&context] { return !context.State.ContinueFlag.load(); };
  auto started = audio::EncoderProcess::Start(start);
  failure = started.Failure.Detail;
  return std::move(started.Process);
}

template <class Stretched>
EncodedItem EncodeStretched(const ItemContext& context, const ResolvedOutput& output, const QString& partialName,
                            ItemProgress& progress, std::unique_ptr<Stretched>& tempo, std::uint32_t channelMask);

// The encoding proper, into the partial file; EncodeItem gives it the final name after it.
EncodedItem EncodeToOutput(const ItemContext& context, const ResolvedOutput& output, const QString& partialName,
                           ItemProgress& progress) {
  const core::AudioFileItem& item = context.Items[static_cast<std::size_t>(context.Index)];
  core::FrontEnd& frontEnd = context.FrontEnd;
  const auto failed = [] { return EncodedItem{ItemOutcome::Failed, std::nullopt}; };

  auto opened = audio::DecodingStream::Open(item.FilePath, {.Prescan = true});
  if (!opened.Stream) {
    Warn(frontEnd, core::Message(core::MessageId::CannotOpenFile).arg(item.FilePath));
    return failed();
  }
  if (const QString refused = audio::TempoStream::Refusal(*opened.Stream, item.FilePath); !refused.isEmpty()) {
    Warn(frontEnd, refused);
    return failed();
  }
  auto tempo = audio::TempoStream::Create(std::move(opened.Stream));
  if (!tempo) {
    Warn(frontEnd, core::Message(core::MessageId::CannotCreateTempoStream));
    return failed();
  }

  tempo->SetParameters(audio::StretchParametersFor(item.Speeds(), context.TimeStretch, item.SampleRate));
  const std::uint32_t channelMask = tempo->Source().ChannelMask();
  // A long file goes in pieces to the run's workers; should its pieces not be readable, in one pass.
  if (const auto plan = SegmentingFor(*tempo, context.Pool)) {
    if (auto pieces = SegmentedStream::Create(item.FilePath, *tempo, *plan, context.Pool, context.State.ContinueFlag)) {
      tempo.reset();
      return EncodeStretched(context, output, partialName, progress, pieces, channelMask);
    }
  }
  return EncodeStretched(context, output, partialName, progress, tempo, channelMask);
}

bool PiecesFailed(const audio::TempoStream& /*tempo*/) { return false; }
bool PiecesFailed(const SegmentedStream& pieces) { return pieces.Failed(); }

// From the stretched stream on: normalising, the mixer, the sink and the loop.
template <class Stretched>
EncodedItem EncodeStretched(const ItemContext& context, const ResolvedOutput& output, const QString& partialName,
                            ItemProgress& progress, std::unique_ptr<Stretched>& tempo, std::uint32_t channelMask) {
  const core::AudioFileItem& item = context.Items[static_cast<std::size_t>(context.Index)];
  const core::ConversionOptions& options = context.Options;
  core::FrontEnd& frontEnd = context.FrontEnd;
  const auto failed = [] { return EncodedItem{ItemOutcome::Failed, std::nullopt}; };

  if (options.NormalizeVolume) {
    const int peak = AnalysePeak(*tempo, progress);
    // The second pass reopens the file: one that has gone meanwhile would give an empty output
    // that counted as converted.
    if (!tempo->Seek(0)) {
      Warn(frontEnd, core::Message(core::MessageId::CannotOpenFile).arg(item.FilePath));
      return failed();
    }
    tempo->SetProcessHook([peak](std::int16_t* samples, std::size_t count) { NormalizeDSP(samples, count, peak); });
    progress.BeginPhase(ItemPhase::Encoding, true);
  }

  // The tempo stream delivers at the file's own rate (the rate change is done inside it), so
  // the mixer keeps that rate.
  std::unique_ptr<audio::MonoMixer> mixer;
  if (options.DownmixToMono) mixer = audio::MonoMixer::Create(*tempo, tempo->SampleRate());
  audio::PcmSource& source = mixer ? static_cast<audio::PcmSource&>(*mixer) : *tempo;

  // A mixer that could not be made fails the encoder start, as the encoder has no source.
  QString failure;
  std::unique_ptr<audio::PcmSink> sink;
  if (!options.DownmixToMono || mixer)
    sink = StartSink(context, output, partialName, source.SampleRate(), source.Channels(),
                     mixer ? 0 : channelMask, failure);
  if (!sink) {
    mixer.reset();
    tempo.reset();
    QString text = core::Message(core::MessageId::CannotStartEncoding);
    if (!failure.isEmpty()) text += u'\n' + failure;
    Warn(frontEnd, text);
    return failed();
  }

  std::vector<std::int16_t> block(kBlockSamples);
  bool sinkBroken = false;
  // The mixer may still hold samples when the tempo stream has ended: the loop runs until the
  // encode source itself is drained, so that mono output is not cut short.
  while (context.State.ContinueFlag.load() && (tempo->Active() || source.Active()) && !sinkBroken) {
    const std::size_t got = source.Read(block.data(), block.size());
    if (got > 0) sinkBroken = !sink->Write(block.data(), got);
    progress.SetPosition(FilePercentage(tempo->PositionSeconds(), tempo->LengthSeconds()));
    if (got == 0 && !tempo->Active()) break;
  }
  const bool incomplete = PiecesFailed(*tempo);

  mixer.reset();
  tempo.reset();
  const audio::EncodeResult result = sink->Finish();
  sink.reset();

  if (!context.State.ContinueFlag.load()) return {ItemOutcome::Interrupted, std::nullopt};
  if (incomplete) {
    // A piece that could not be read again: the file went or changed during the conversion.
    Warn(frontEnd, core::Message(core::MessageId::CannotOpenFile).arg(item.FilePath));
    return failed();
  }
  if (!result.Ok()) {
    Warn(frontEnd, core::Message(core::MessageId::EncoderFailed).arg(item.FilePath, result.Detail));
    return failed();
  }
  const QString base = core::WithTrailingSlash(options.DestFolders.value(0));
  const QString entry = PlaylistEntry(base, output.Folder, output.Name,
                                      options.PreserveDirStruct && !context.State.CommonSourceDir.isEmpty());
  // A line break in a name would split its playlist line into two lines naming nothing.
  if (entry.contains(u'\n') || entry.contains(u'\r')) {
    Warn(frontEnd, core::Message(core::MessageId::PlaylistLineBreak).arg(core::DisplayFileName(output.Folder + output.Name)));
    return {ItemOutcome::Converted, std::nullopt};
  }
  return {ItemOutcome::Converted, entry};
}

}  // namespace

void WarnIfTimeStretchLimited(const TimeStretchSettings& settings, core::FrontEnd& frontEnd) {
  const TimeStretchSettings limited = audio::LimitedTimeStretch(settings);
  if (limited == settings) return;
  Warn(frontEnd, core::Message(core::MessageId::TimeStretchLimited)
                     .arg(limited.SequenceLength)
                     .arg(limited.SeekWindow)
                     .arg(limited.OverlapLength));
}

ItemOutcome ConvertItem(const ItemContext& context) {
  const core::AudioFileItem& item = context.Items[static_cast<std::size_t>(context.Index)];
  const core::ConversionOptions& options = context.Options;
  SequentialItemProgress progress(context.Progress, context.Index, static_cast<int>(context.Items.size()),
                                  options.NormalizeVolume, item.FileName);
  progress.BeginPhase(options.NormalizeVolume ? ItemPhase::Analysing : ItemPhase::Encoding, false);

  if (context.Index == 0) WarnIfTimeStretchLimited(context.TimeStretch, context.FrontEnd);

  const ResolvedOutput output = ResolveOutput(item, context.Items, options, context.State, context.FrontEnd);
  if (output.Outcome == ResolvedOutput::Verdict::Stop) return ItemOutcome::Interrupted;
  if (output.Outcome == ResolvedOutput::Verdict::Skip) return ItemOutcome::Skipped;

  const EncodedItem encoded = EncodeItem(context, output, progress);
  if (encoded.PlaylistEntry) context.State.PlaylistEntries.append(*encoded.PlaylistEntry);
  return encoded.Outcome;
}

EncodedItem EncodeItem(const ItemContext& context, const ResolvedOutput& output, ItemProgress& progress) {
  // What is written goes under a hidden name until it is complete: a cancelled, failed or
  // killed item never leaves a file that looks finished (and that a later run with Skip would
  // keep), and a replaced file stays whole until the new one takes its name.
  const QString partialName = PartialFileName(output.Name);
  const QString partial = output.Folder + partialName;
  EncodedItem encoded = EncodeToOutput(context, output, partialName, progress);
  if (encoded.Outcome != ItemOutcome::Converted) {
    (void)core::RemoveFile(partial);
    return encoded;
  }
  const QString path = output.Folder + output.Name;
  const CommitResult committed = CommitPartial(partial, path, output.ReplaceExisting);
  switch (committed.Status) {
    case CommitStatus::Done: return encoded;
    case CommitStatus::CannotReplace:
      Warn(context.FrontEnd, core::Message(core::MessageId::CannotDeleteFile).arg(path));
      return {ItemOutcome::Skipped, std::nullopt};
    case CommitStatus::NameTaken:
      Warn(context.FrontEnd, core::Message(core::MessageId::OutputAppeared).arg(path));
      return {ItemOutcome::Failed, std::nullopt};
    case CommitStatus::Failed:
      Warn(context.FrontEnd,
           core::Message(core::MessageId::CannotCompleteOutput).arg(path, core::SystemErrorText(committed.Error)));
      return {ItemOutcome::Failed, std::nullopt};
  }
  return encoded;
}

}  // namespace vt::conversion
