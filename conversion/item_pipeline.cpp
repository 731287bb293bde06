#include "conversion/item_pipeline.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <memory>

#include "audio/decoding_stream.h"
#include "audio/encoder_process.h"
#include "audio/ffmpeg_encoder.h"
#include "audio/loudness_meter.h"
#include "audio/mono_mixer.h"
#include "audio/pause_shortener.h"
#include "audio/stretch_parameters.h"
#include "audio/tag_writer.h"
#include "audio/tempo_stream.h"
#include "audio/wav_file_writer.h"
#include "conversion/encoder_command_line.h"
#include "conversion/encoder_lookup.h"
#include "conversion/normalize_dsp.h"
#include "conversion/output_naming.h"
#include "conversion/output_resolver.h"
#include "conversion/output_tags.h"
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

// The loudness of what is encoded: the stretched stream, mixed down as the encoding will mix it
// (a mono mix of two channels measures lower than the pair). Leaves the stream at its end;
// nullopt for silence or a cancelled run.
template <class Stretched>
std::optional<audio::Loudness> AnalyseLoudness(Stretched& tempo, bool mono, const ItemContext& context,
                                               ItemProgress& progress) {
  (void)tempo.Seek(0);
  std::unique_ptr<audio::MonoMixer> mixer;
  if (mono) mixer = audio::MonoMixer::Create(tempo, tempo.SampleRate());
  if (mono && !mixer) return std::nullopt;
  audio::PcmSource& source = mixer ? static_cast<audio::PcmSource&>(*mixer) : tempo;
  const auto meter = audio::LoudnessMeter::Create(source.SampleRate(), source.Channels());
  if (!meter) return std::nullopt;
  std::vector<std::int16_t> block(kBlockSamples);
  while (context.State.ContinueFlag.load() && (tempo.Active() || source.Active())) {
    const std::size_t got = source.Read(block.data(), block.size());
    meter->Add(block.data(), got);
    progress.SetPosition(FilePercentage(tempo.PositionSeconds(), tempo.LengthSeconds()));
    if (got == 0 && !tempo.Active()) break;
  }
  return meter->Result();
}

// Measures the stretched stream and sets the gain that brings it to the loudness target under
// the true-peak ceiling, for the second pass from the start. False, with the warning given,
// when the file cannot be read again.
template <class Stretched>
bool SetLoudnessGain(Stretched& tempo, const ItemContext& context, ItemProgress& progress) {
  const core::ConversionOptions& options = context.Options;
  const auto loudness = AnalyseLoudness(tempo, options.DownmixToMono, context, progress);
  if (!tempo.Seek(0)) {
    const core::AudioFileItem& item = context.Items[static_cast<std::size_t>(context.Index)];
    Warn(context.FrontEnd, core::Message(core::MessageId::CannotOpenFile).arg(item.FilePath));
    return false;
  }
  // Silence has no loudness to set: it is encoded as it is.
  if (loudness) {
    const double gain =
        LoudnessGain(loudness->IntegratedLufs, loudness->TruePeakDb, options.LoudnessTarget, options.TruePeakCeiling);
    tempo.SetProcessHook([gain](std::int16_t* samples, std::size_t count) { ApplyGain(samples, count, gain); });
  }
  progress.BeginPhase(ItemPhase::Encoding, true);
  return true;
}

EncoderCommandInput CommandInput(const ItemContext& context, const QString& partialName) {
  EncoderCommandInput input;
  input.EncoderPath = context.EncoderPath;
  input.OutputName = partialName;
  input.Tags = context.Items[static_cast<std::size_t>(context.Index)].Tags;
  input.Autonumerate = context.Autonumerate;
  input.ListPosition = context.Index + 1;
  return input;
}

using SinkResult = core::Result<std::unique_ptr<audio::PcmSink>>;

// The sink a start made, or why it could not be made.
template <class Sink>
SinkResult Started(core::Result<std::unique_ptr<Sink>, audio::EncodeFailure> started) {
  if (!started) return core::Failure{started.Reason()};
  return std::unique_ptr<audio::PcmSink>(std::move(started).Value());
}

// Where the encoded samples go: the encoder's standard input, the built-in encoder or the WAV
// file, each writing the partial file partialName in the output folder. Fails when it cannot
// be started (the reason may be empty).
SinkResult StartSink(const ItemContext& context, const ResolvedOutput& output, const QString& partialName,
                     int sampleRate, int channels, std::uint32_t channelMask, const OutputTagPlan& tagPlan) {
  const EncoderCommandInput input = CommandInput(context, partialName);
  if (UsesBuiltInEncoder(context.Options.OutputFormat, context.EncoderPath)) {
    audio::FfmpegEncoderStart start = BuiltInEncoderStart(context.Options, input, sampleRate, channels);
    start.Path = output.Folder + partialName;
    start.ShownAs = output.Name;
    if (tagPlan.Container == audio::TagContainer::Mp4) start.Chapters = tagPlan.Extras.Chapters;
    return Started(audio::FfmpegEncoder::Start(start));
  }
  const EncoderCommand command = BuildEncoderCommandLine(context.Options, input);
  if (command.Pcm) {
    return Started(audio::WavFileWriter::Open(output.Folder + command.CommandLine, sampleRate, channels, channelMask));
  }
  // The line is never handed to a shell: its arguments are recovered by the quoting rule.
  QStringList arguments = SplitCommandLine(command.CommandLine);
  if (arguments.isEmpty()) return core::Failure{};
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
  return Started(audio::EncoderProcess::Start(start));
}

template <class Stretched>
EncodedItem EncodeStretched(const ItemContext& context, const ResolvedOutput& output, const QString& partialName,
                            ItemProgress& progress, std::unique_ptr<Stretched>& tempo, std::uint32_t channelMask,
                            const OutputTagPlan& tagPlan);

// The encoding proper, into the partial file; EncodeItem gives it the final name after it.
EncodedItem EncodeToOutput(const ItemContext& context, const ResolvedOutput& output, const QString& partialName,
                           ItemProgress& progress) {
  const core::AudioFileItem& item = context.Items[static_cast<std::size_t>(context.Index)];
  const core::ConversionOptions& options = context.Options;
  core::FrontEnd& frontEnd = context.FrontEnd;
  const auto failed = [] { return EncodedItem{ItemOutcome::Failed, std::nullopt}; };

  auto opened = audio::DecodingStream::Open(item.FilePath, {.Prescan = true, .ReadTags = true});
  if (!opened.Ok()) {
    Warn(frontEnd, core::Message(core::MessageId::CannotOpenFile).arg(item.FilePath));
    return failed();
  }
  if (const auto accepted = audio::TempoStream::Accepts(*opened.Value(), item.FilePath); !accepted) {
    Warn(frontEnd, accepted.Reason());
    return failed();
  }
  const core::TagExtras sourceTags = opened.Value()->Tags().Extras;
  audio::PauseMap pauses;
  if (options.ShortenPauses) {
    pauses = audio::ScanPauses(*opened.Value(), {options.LongestPause, options.PauseThreshold},
                               [&context] { return !context.State.ContinueFlag.load(); });
  }
  auto tempo = audio::TempoStream::Create(std::move(opened).Value());
  if (!tempo) {
    Warn(frontEnd, core::Message(core::MessageId::CannotCreateTempoStream));
    return failed();
  }

  const audio::StretchParameters stretch = audio::StretchParametersFor(item.Speeds(), context.TimeStretch, item.SampleRate);
  tempo->SetParameters(stretch);
  const OutputTagPlan tagPlan =
      PlanOutputTags(options, UsesBuiltInEncoder(options.OutputFormat, context.EncoderPath),
                     CommandInput(context, partialName), sourceTags, audio::SpeedFactor(stretch, item.SampleRate),
                     &pauses);
  const std::uint32_t channelMask = tempo->Source().ChannelMask();
  // A long file goes in pieces to the run's workers; should its pieces not be readable, in one
  // pass. The pieces read the file as it is: shortened pauses keep to one pass.
  if (pauses.Empty()) {
    if (const auto plan = SegmentingFor(*tempo, context.Pool)) {
      if (auto pieces = SegmentedStream::Create(item.FilePath, *tempo, *plan, context.Pool, context.State.ContinueFlag)) {
        tempo.reset();
        return EncodeStretched(context, output, partialName, progress, pieces, channelMask, tagPlan);
      }
    }
  }
  tempo->SetPauseMap(std::move(pauses));
  return EncodeStretched(context, output, partialName, progress, tempo, channelMask, tagPlan);
}

bool PiecesFailed(const audio::TempoStream& /*tempo*/) { return false; }
bool PiecesFailed(const SegmentedStream& pieces) { return pieces.Failed(); }

// From the stretched stream on: normalising, the mixer, the sink, the loop and the tags.
template <class Stretched>
EncodedItem EncodeStretched(const ItemContext& context, const ResolvedOutput& output, const QString& partialName,
                            ItemProgress& progress, std::unique_ptr<Stretched>& tempo, std::uint32_t channelMask,
                            const OutputTagPlan& tagPlan) {
  const core::AudioFileItem& item = context.Items[static_cast<std::size_t>(context.Index)];
  const core::ConversionOptions& options = context.Options;
  core::FrontEnd& frontEnd = context.FrontEnd;
  const auto failed = [] { return EncodedItem{ItemOutcome::Failed, std::nullopt}; };

  if (options.NormalizeLoudness) {
    if (!SetLoudnessGain(*tempo, context, progress)) return failed();
  } else if (options.NormalizeVolume) {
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
  SinkResult started = core::Failure{};
  if (!options.DownmixToMono || mixer)
    started = StartSink(context, output, partialName, source.SampleRate(), source.Channels(),
                        mixer ? 0 : channelMask, tagPlan);
  if (!started) {
    mixer.reset();
    tempo.reset();
    QString text = core::Message(core::MessageId::CannotStartEncoding);
    if (!started.Reason().isEmpty()) text += u'\n' + started.Reason();
    Warn(frontEnd, text);
    return failed();
  }
  std::unique_ptr<audio::PcmSink> sink = std::move(started).Value();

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
    Warn(frontEnd, core::Message(core::MessageId::EncoderFailed).arg(item.FilePath, result.Reason()));
    return failed();
  }
  // Into the partial file, so that the output is complete when it gets its name; the audio is
  // kept when the tags cannot be written.
  if (tagPlan.WriteAfterEncoder) {
    const auto tagged = audio::WriteTags(output.Folder + partialName, tagPlan.Container, tagPlan.Tags, tagPlan.Extras);
    if (!tagged)
      Warn(frontEnd, core::Message(core::MessageId::TagsNotWritten)
                         .arg(core::DisplayFileName(output.Folder + output.Name), tagged.Reason()));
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

ItemOutcome ConvertItem(const ItemContext& context, ProgressReporter& reporter) {
  const core::AudioFileItem& item = context.Items[static_cast<std::size_t>(context.Index)];
  const core::ConversionOptions& options = context.Options;
  SequentialItemProgress progress(reporter, context.Index, static_cast<int>(context.Items.size()),
                                  options.MeasuresFirst(), item.FileName);
  progress.BeginPhase(options.MeasuresFirst() ? ItemPhase::Analysing : ItemPhase::Encoding, false);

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
  const auto committed = CommitPartial(partial, path, output.ReplaceExisting);
  if (committed.Ok()) return encoded;
  switch (committed.Error().Status) {
    case CommitStatus::CannotReplace:
      Warn(context.FrontEnd, core::Message(core::MessageId::CannotDeleteFile).arg(path));
      return {ItemOutcome::Skipped, std::nullopt};
    case CommitStatus::NameTaken:
      Warn(context.FrontEnd, core::Message(core::MessageId::OutputAppeared).arg(path));
      return {ItemOutcome::Failed, std::nullopt};
    case CommitStatus::Failed:
      Warn(context.FrontEnd,
           core::Message(core::MessageId::CannotCompleteOutput).arg(path, committed.Reason()));
      return {ItemOutcome::Failed, std::nullopt};
  }
  return encoded;
}

void CountItemOutcome(ItemOutcome outcome, RunState& state) {
  switch (outcome) {
    case ItemOutcome::Converted:
      ++state.ConvertedItems;
      break;
    case ItemOutcome::Skipped:
      ++state.SkippedItems;
      break;
    case ItemOutcome::Failed:
      ++state.FailedItems;
      break;
    case ItemOutcome::Interrupted:
      break;
  }
}

}  // namespace vt::conversion
