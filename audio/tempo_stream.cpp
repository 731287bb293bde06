#include "audio/tempo_stream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "audio/pause_shortener.h"
#include "audio/sample_buffer.h"
#include "audio/stretch_engine.h"
#include "core/message_table.h"

namespace vt::audio {

namespace {

// Frames handed to the time-stretcher at a time. Small, so that a live change is heard soon
// after it is made: what the stretcher has already produced is played with the old values.
constexpr std::size_t kInputChunkFrames = 1024;
// Silence is fed in steps of this many frames to push the last samples out, as the
// stretcher's own flush does (so that the outputs do not change), only without its cap.
constexpr std::size_t kDrainChunkFrames = 128;
// A restart at a live change overlaps the old values' continuation with the new output this
// long, the new one shifted by up to kAlignSeconds to where it runs in step with the old.
constexpr double kCrossfadeSeconds = 0.010;
constexpr double kAlignSeconds = 0.010;
// The time-stretcher throws for anything faster (hi-res recordings at 352.8 or 384 kHz).
constexpr int kMaxStretchRate = 192000;
// Its anti-alias filter asserts fewer channels than this, whatever the values.
constexpr int kMaxStretchChannels = 15;

bool IsUnchanged(const StretchParameters& p, int fileRate) {
  return p.TempoPercent == 0 && p.PitchSemitones == 0 && (p.RateHz == 0 || p.RateHz == fileRate);
}

double EffectiveRateHz(const StretchParameters& p, int fileRate) { return p.RateHz > 0 ? p.RateHz : fileRate; }

}  // namespace

struct TempoStream::Impl {
  std::unique_ptr<DecodingStream> Source;
  std::unique_ptr<PauseShortener> Input;  // the source's samples without its cut pauses
  std::unique_ptr<StretchEngine> Stretch;
  int Rate = 0;
  std::size_t ChannelCount = 0;

  StretchParameters Applied;
  StretchParameters Wanted;
  bool Dirty = false;
  // With tempo, pitch and rate unchanged the samples go round the stretcher untouched.
  bool Bypass = true;

  detail::SampleBuffer<float> Out;  // produced, not yet delivered, interleaved
  std::size_t OutPos = 0;
  std::size_t CrossfadeFrames = 0;
  std::size_t AlignFrames = 0;
  bool Flushed = false;
  bool Delivered = false;  // anything delivered since the start or the last seek
  // The stretcher owes round(Expected()) - ReceivedOut frames for what it has been given: the
  // frames put in since the speed last changed count as one number, so that the length does not
  // depend on how the decoder happened to split them (a file stretched in pieces comes to the
  // same length).
  double ExpectedBefore = 0;  // for the frames put in at earlier speeds
  std::int64_t PutAtSpeed = 0;
  double Expected() const { return ExpectedBefore + double(PutAtSpeed) / Stretch->Speed(); }
  std::int64_t ReceivedOut = 0;
  std::function<void(std::int16_t*, std::size_t)> Hook;
  detail::SampleBuffer<std::int16_t> Level;  // one level reading's samples

  // What happens at the loop's wrap, set from any thread; the owner takes it there.
  std::mutex WrapLock;  // never held by an output callback
  std::optional<StretchParameters> AtWrap;
  std::optional<CountInBeat> CountIn;
  bool CountInDue = false;
  std::uint64_t WrapsSeen = 0;  // owner only
  std::atomic<std::uint64_t> Wraps{0};

  void ApplyStretchSettings();
  void ApplySpeed(const StretchParameters& p);
  void ApplyPending();
  [[nodiscard]] bool BreaksLive() const;
  void CrossfadeFrom(const std::vector<float>& tail);
  void ClearStretcher();
  void SwitchEngine();
  [[nodiscard]] bool NeedsOtherEngine() const {
    return Wanted.Engine != Stretch->Kind() || !Stretch->Serves(Wanted.Speech);
  }
  bool Produce();
  bool ProduceUntouched();
  bool ProduceStretched();
  bool TakeWrap();
  void Want(const StretchParameters& parameters);
  bool TakeDueCountIn();
  void PlayOut();
  void AppendCountIn(const CountInBeat& beat);
  void ApplyFresh();
  void Drain();
  std::size_t OutFrames() const { return (Out.size() - OutPos) / ChannelCount; }
  double Ratio() const { return Bypass ? 1.0 : std::max(1e-6, 1.0 / Stretch->Speed()); }
  double FilePosition(double aheadOutFrames = 0) const;
};

// Seconds of the file heard up to the next delivered frame, or aheadOutFrames after it: what is
// still inside the stretcher or waiting in Out has not been delivered yet. Along the loop: what
// the stretcher holds from before a wrap is from the loop's end, not from before its start.
double TempoStream::Impl::FilePosition(double aheadOutFrames) const {
  const double ratio = Ratio();
  const double inStretcher = Bypass ? 0.0 : double(Stretch->Available());
  const double unprocessed = Bypass || Flushed ? 0.0 : Stretch->Unprocessed();
  const double held = unprocessed + (inStretcher + double(OutFrames()) - aheadOutFrames) / ratio;
  const PauseMap& pauses = Input->Map();
  // What the stretcher holds is shortened time: counted back there, then taken to the file's.
  const double seconds =
      pauses.Empty()
          ? Source->PositionSecondsAt(-held)
          : pauses.FileSeconds(std::max(0.0, pauses.ShortenedSeconds(Source->PositionSeconds()) - held / Rate));
  const double length = Source->LengthSeconds();
  return length > 0 ? std::min(seconds, length) : seconds;
}

void TempoStream::Impl::ApplyStretchSettings() {
  // The stretcher keeps its previous overlap when given 0: 0 stands for its default.
  Stretch->SetWindows(Wanted.SequenceMs, Wanted.SeekWindowMs,
                      Wanted.OverlapMs > 0 ? Wanted.OverlapMs : core::kDefaultOverlapLength);
}

void TempoStream::Impl::ApplySpeed(const StretchParameters& p) {
  ExpectedBefore = Expected();
  PutAtSpeed = 0;
  Stretch->SetSpeed(p.TempoPercent, p.PitchSemitones, EffectiveRateHz(p, Rate) / Rate);
}

void TempoStream::Impl::ClearStretcher() {
  Stretch->Clear();
  ExpectedBefore = 0;
  PutAtSpeed = 0;
  ReceivedOut = 0;
}

// A live change goes to the running stretcher: the new values take over from the next block.
// Where that would glitch (leaving the stretcher for the untouched samples or coming back to
// it, an engine whose stages reorder) the stretcher restarts at the point of the file reached
// with the new values, and its first output cross-fades with what the old ones would have
// given next: no mute, no step.
bool TempoStream::Impl::BreaksLive() const {
  const bool bypass = IsUnchanged(Wanted, Rate);
  if (bypass != Bypass) return true;
  return !Bypass && Stretch->BreaksLive(Wanted.TempoPercent, Wanted.PitchSemitones, EffectiveRateHz(Wanted, Rate) / Rate);
}

// Takes the values the stretcher can take; the rest stay as they were.
void TempoStream::Impl::Want(const StretchParameters& parameters) {
  Impl& d = *this;
  StretchParameters next = d.Wanted;
  const auto ms = [](int value) { return value >= 0 && value <= kMaxTimeStretchMs; };
  if (IsAcceptedTempoScaling(parameters.TempoPercent)) next.TempoPercent = parameters.TempoPercent;
  if (IsAcceptedPitchShifting(parameters.PitchSemitones)) next.PitchSemitones = parameters.PitchSemitones;
  if (parameters.RateHz == 0 || (parameters.RateHz >= d.Rate / 20.0 && parameters.RateHz <= d.Rate * 20.0)) {
    next.RateHz = parameters.RateHz;
  }
  if (ms(parameters.SequenceMs)) next.SequenceMs = parameters.SequenceMs;
  if (ms(parameters.SeekWindowMs)) next.SeekWindowMs = parameters.SeekWindowMs;
  if (ms(parameters.OverlapMs)) next.OverlapMs = parameters.OverlapMs;
  next.PreventClick = parameters.PreventClick;
  next.Engine = parameters.Engine;
  next.Speech = parameters.Speech;
  if (next == d.Wanted) return;
  d.Wanted = next;
  d.Dirty = true;
}

// Brings the wanted parameters into effect between two blocks.
void TempoStream::Impl::ApplyPending() {
  if (!Dirty) return;
  Dirty = false;
  const bool bypass = IsUnchanged(Wanted, Rate);
  const bool stretcherHolds = !Bypass && (Stretch->Available() > 0 || Stretch->Unprocessed() > 0);
  // Leaving the stretcher, what it still holds is taken again from the file, untouched.
  const bool toBypass = bypass && !Bypass && !Flushed && stretcherHolds;
  const bool restart = toBypass || (Wanted.PreventClick && Delivered && !Flushed && BreaksLive());
  std::vector<float> tail;
  if (restart) {
    // What the old values give next, to fade out under the new ones.
    while (OutFrames() < CrossfadeFrames && Produce()) {
    }
    const std::size_t n = std::min(CrossfadeFrames, OutFrames());
    const double resumeAt = FilePosition();
    if (Source->Seek(resumeAt)) {
      tail.assign(Out.data() + OutPos, Out.data() + OutPos + n * ChannelCount);
      Out.resize(OutPos);
      ClearStretcher();
      Flushed = false;
    }
  }
  if (NeedsOtherEngine() && (!Flushed || Stretch->Available() == 0)) {
    SwitchEngine();
  }
  if (Wanted.SequenceMs != Applied.SequenceMs || Wanted.SeekWindowMs != Applied.SeekWindowMs ||
      Wanted.OverlapMs != Applied.OverlapMs) {
    ApplyStretchSettings();
  }
  const double speedBefore = Stretch->Speed();
  const double heldBefore = Bypass || restart ? 0.0 : Stretch->Unprocessed();
  ApplySpeed(Wanted);
  // What the stretcher has taken in but not yet processed comes out at the new speed: what it
  // owes for it changes with the speed, or a drain would pad or cut the end by the difference.
  if (!bypass && heldBefore > 0) ExpectedBefore += heldBefore * (1 / Stretch->Speed() - 1 / speedBefore);
  Applied = Wanted;
  Bypass = bypass;
  if (!tail.empty()) CrossfadeFrom(tail);
}

// Lays the new output over the old values' tail (interleaved, from the next frame to be
// delivered on), starting it where it best runs in step with the tail so that the two add up
// instead of cancelling out.
void TempoStream::Impl::CrossfadeFrom(const std::vector<float>& tail) {
  const std::size_t n = tail.size() / ChannelCount;
  while (OutFrames() < n + AlignFrames && Produce()) {
  }
  const std::size_t have = OutFrames();
  if (have == 0) {
    // The file's end: the old values finish it.
    const std::size_t base = Out.size();
    Out.resize(base + tail.size());
    std::copy(tail.begin(), tail.end(), Out.data() + base);
    return;
  }
  // Compared as the sum of the channels: the cost stays that of one channel however many there are.
  const auto mono = [this](const float* interleaved, std::size_t frames) {
    std::vector<float> sum(frames, 0.0f);
    for (std::size_t f = 0; f < frames; ++f) {
      for (std::size_t c = 0; c < ChannelCount; ++c) sum[f] += interleaved[f * ChannelCount + c];
    }
    return sum;
  };
  const std::vector<float> old = mono(tail.data(), n);
  const std::vector<float> next = mono(Out.data() + OutPos, have);
  std::size_t bestShift = 0;
  double best = -1e300;
  for (std::size_t shift = 0; shift + n <= have && shift <= AlignFrames; ++shift) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += double(old[i]) * next[shift + i];
    if (sum > best) {
      best = sum;
      bestShift = shift;
    }
  }
  Out.erase(OutPos, bestShift * ChannelCount);
  float* fresh = Out.data() + OutPos;
  const std::size_t overlap = std::min(n, OutFrames());
  for (std::size_t f = 0; f < overlap; ++f) {
    const float gain = (float(f) + 0.5f) / float(overlap);
    for (std::size_t c = 0; c < ChannelCount; ++c) {
      float& sample = fresh[f * ChannelCount + c];
      sample = sample * gain + tail[f * ChannelCount + c] * (1.0f - gain);
    }
  }
}

// Continues with the wanted engine from the point of the file reached; what the old one still
// holds is taken again from the file. Keeps the old engine should the new one fail.
void TempoStream::Impl::SwitchEngine() {
  auto next = CreateStretchEngine(Wanted.Engine, Rate, int(ChannelCount), Wanted.Speech);
  if (!next) return;
  const bool held = !Bypass && !Flushed && (Stretch->Available() > 0 || Stretch->Unprocessed() > 0);
  if (held) {
    const double resumeAt = FilePosition(double(OutFrames()));
    if (!Source->Seek(resumeAt)) return;
  }
  Stretch = std::move(next);
  ExpectedBefore = 0;
  PutAtSpeed = 0;
  ReceivedOut = 0;
  ApplyStretchSettings();
}

// Pushes the stretcher's last samples out with silence until everything it owes is there, then
// cuts what the silence added beyond that.
void TempoStream::Impl::Drain() {
  const auto owed = std::max<std::int64_t>(0, std::int64_t(Expected() + 0.5) - ReceivedOut);
  const std::vector<float> silence(kDrainChunkFrames * ChannelCount, 0.0f);
  // Long settings hold seconds of input; a slowed rate stretches that further. Enough silence
  // for the longest ones, and a bound, so that nothing can spin here.
  const double rateFactor = std::min(1.0, EffectiveRateHz(Applied, Rate) / Rate);
  const double heldMs = double(Applied.SequenceMs) + Applied.SeekWindowMs + 2.0 * Applied.OverlapMs + 1000.0;
  const double maxFrames = 4.0 * Rate * heldMs / 1000.0 / std::max(0.01, rateFactor);
  double fed = 0;
  while (owed > std::int64_t(Stretch->Available()) && fed < maxFrames) {
    Stretch->Put(silence.data(), kDrainChunkFrames);
    fed += kDrainChunkFrames;
  }
  Stretch->KeepAvailable(std::size_t(std::min<std::int64_t>(owed, std::int64_t(Stretch->Available()))));
  Flushed = true;
}

// Appends the next stretch of output to Out. Returns false once everything has been produced.
bool TempoStream::Impl::Produce() {
  if (TakeDueCountIn()) return true;
  return Bypass ? ProduceUntouched() : ProduceStretched();
}

// The stretcher's output up to the last frame it was given; what follows starts in a fresh
// stretcher, as at a seek.
void TempoStream::Impl::PlayOut() {
  if (!Bypass && Delivered) {
    Drain();
    while (Stretch->Available() > 0) {
      const std::size_t frames = Stretch->Available();
      const std::size_t base = Out.size();
      Out.resize(base + frames * ChannelCount);
      const std::size_t got = Stretch->Receive(Out.data() + base, frames);
      Out.resize(base + got * ChannelCount);
      if (got == 0) break;
    }
  }
  ClearStretcher();
  Flushed = false;
}

void TempoStream::Impl::AppendCountIn(const CountInBeat& beat) {
  const std::vector<float> bar = CountInBar(beat, Rate, int(ChannelCount));
  const std::size_t base = Out.size();
  Out.resize(base + bar.size());
  std::copy(bar.begin(), bar.end(), Out.data() + base);
}

// The wanted values into an empty stretcher: nothing to restart.
void TempoStream::Impl::ApplyFresh() {
  const bool delivered = Delivered;
  Delivered = false;
  ApplyPending();
  Delivered = delivered;
}

bool TempoStream::Impl::TakeDueCountIn() {
  std::optional<CountInBeat> beat;
  {
    const std::lock_guard lock(WrapLock);
    if (!CountInDue) return false;
    CountInDue = false;
    beat = CountIn;
  }
  if (!beat) return false;
  PlayOut();
  AppendCountIn(*beat);
  return true;
}

// Seen right after a peek, before the samples of the new pass are used: the parameters queued
// for the wrap take effect and the count-in goes before the pass. True when something was done
// (the caller peeks again: a restart may have moved the source).
bool TempoStream::Impl::TakeWrap() {
  const std::uint64_t wraps = Source->WrapCount();
  if (wraps == WrapsSeen) return false;
  WrapsSeen = wraps;
  Wraps.fetch_add(1, std::memory_order_release);
  std::optional<StretchParameters> next;
  std::optional<CountInBeat> beat;
  {
    const std::lock_guard lock(WrapLock);
    next = std::exchange(AtWrap, std::nullopt);
    beat = CountIn;
  }
  if (next) Want(*next);  // as a live change, but from the pass's first frame
  // A change a running stretcher cannot take live would restart it at the point heard, which
  // lies before the wrap: the pass before plays out instead, and the new one starts fresh.
  const bool breaks = Dirty && (IsUnchanged(Wanted, Rate) != Bypass || BreaksLive());
  if (beat || breaks) {
    PlayOut();
    if (beat) AppendCountIn(*beat);
    ApplyFresh();
  } else {
    ApplyPending();
  }
  return true;
}

bool TempoStream::Impl::ProduceUntouched() {
  if (Flushed) return false;
  const float* decoded = nullptr;
  const std::size_t available = Input->Peek(&decoded);
  if (TakeWrap()) return true;  // the peeked samples may have moved: peek again
  if (available == 0) {
    Flushed = true;
    return false;
  }
  const std::size_t samples = std::min(available / ChannelCount, kInputChunkFrames) * ChannelCount;
  const std::size_t base = Out.size();
  Out.resize(base + samples);
  std::copy(decoded, decoded + samples, Out.data() + base);
  Input->Consume(samples);
  return true;
}

bool TempoStream::Impl::ProduceStretched() {
  while (Stretch->Available() == 0) {
    if (Flushed) return false;
    const float* decoded = nullptr;
    const std::size_t available = Input->Peek(&decoded);
    if (TakeWrap()) return true;  // the peeked samples may have moved: peek again
    if (available > 0) {
      const std::size_t frames = std::min(available / ChannelCount, kInputChunkFrames);
      PutAtSpeed += std::int64_t(frames);
      Stretch->Put(decoded, frames);
      Input->Consume(frames * ChannelCount);
      continue;
    }
    // The output length is now exactly the input length times the ratio.
    Drain();
  }
  const std::size_t frames = Stretch->Available();
  const std::size_t base = Out.size();
  Out.resize(base + frames * ChannelCount);
  const std::size_t got = Stretch->Receive(Out.data() + base, frames);
  ReceivedOut += std::int64_t(got);
  Out.resize(base + got * ChannelCount);
  return true;
}

TempoStream::TempoStream(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
TempoStream::~TempoStream() = default;

core::Result<void> TempoStream::Accepts(const DecodingStream& source, const QString& path) {
  if (source.Channels() > kMaxStretchChannels) {
    return core::Failure{core::Message(core::MessageId::TooManyChannelsToConvert)
                             .arg(path)
                             .arg(source.Channels())
                             .arg(kMaxStretchChannels)};
  }
  if (source.SampleRate() > kMaxStretchRate) {
    return core::Failure{core::Message(core::MessageId::SampleRateTooHighToConvert)
                             .arg(path)
                             .arg(source.SampleRate())
                             .arg(kMaxStretchRate)};
  }
  return {};
}

std::unique_ptr<TempoStream> TempoStream::Create(std::unique_ptr<DecodingStream> source) {
  if (!source || source->Channels() < 1 || source->Channels() > kMaxStretchChannels || source->SampleRate() <= 0 ||
      source->SampleRate() > kMaxStretchRate) {
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->Rate = source->SampleRate();
  impl->ChannelCount = std::size_t(source->Channels());
  impl->Source = std::move(source);
  impl->Input = std::make_unique<PauseShortener>(*impl->Source);
  impl->CrossfadeFrames = std::size_t(std::lround(kCrossfadeSeconds * impl->Rate));
  impl->AlignFrames = std::size_t(std::lround(kAlignSeconds * impl->Rate));
  impl->Stretch = CreateStretchEngine(impl->Wanted.Engine, impl->Rate, int(impl->ChannelCount));
  if (!impl->Stretch) return nullptr;  // a format the time-stretcher refuses
  try {
    impl->ApplyStretchSettings();
    impl->ApplySpeed(impl->Wanted);
  } catch (const std::exception&) {
    return nullptr;
  }
  return std::unique_ptr<TempoStream>(new TempoStream(std::move(impl)));
}

void TempoStream::SetParameters(const StretchParameters& parameters) { m_impl->Want(parameters); }

const StretchParameters& TempoStream::Parameters() const { return m_impl->Wanted; }

double TempoStream::InputPerOutput() {
  m_impl->ApplyPending();
  return m_impl->Bypass ? 1.0 : m_impl->Stretch->Speed();
}

bool TempoStream::Untouched() {
  m_impl->ApplyPending();
  return m_impl->Bypass;
}

int TempoStream::SampleRate() const { return m_impl->Rate; }
int TempoStream::Channels() const { return int(m_impl->ChannelCount); }

bool TempoStream::Active() const {
  const Impl& d = *m_impl;
  return d.OutPos < d.Out.size() || !d.Flushed || (!d.Bypass && d.Stretch->Available() > 0);
}

std::size_t TempoStream::Read(std::int16_t* dst, std::size_t maxSamples) {
  Impl& d = *m_impl;
  d.ApplyPending();
  maxSamples -= maxSamples % d.ChannelCount;
  std::size_t written = 0;
  while (written < maxSamples) {
    if (d.OutPos == d.Out.size()) {
      d.Out.clear();
      d.OutPos = 0;
      if (!d.Produce()) break;
    }
    const std::size_t n = std::min(maxSamples - written, d.Out.size() - d.OutPos);
    detail::FloatToInt16(d.Out.data() + d.OutPos, dst + written, n);
    d.OutPos += n;
    written += n;
  }
  if (written > 0) {
    d.Delivered = true;
    if (d.Hook) d.Hook(dst, written);
  }
  return written;
}

LevelReading LevelOf(const std::int16_t* samples, std::size_t count, std::size_t channels) {
  LevelReading level;
  for (std::size_t i = 0; i + channels <= count; i += channels) {
    level.Left = std::max(level.Left, std::abs(int(samples[i])));
    level.Right = std::max(level.Right, std::abs(int(samples[i + (channels > 1 ? 1 : 0)])));
    for (std::size_t c = 0; c < channels; ++c) level.Peak = std::max(level.Peak, std::abs(int(samples[i + c])));
  }
  level.Left = std::min(level.Left, 32767);
  level.Right = std::min(level.Right, 32767);
  level.Peak = std::min(level.Peak, 32767);
  return level;
}

std::size_t LevelBlockSamples(int rate, std::size_t channels) {
  return std::size_t(std::lround(0.020 * rate)) * channels;
}

std::optional<LevelReading> TempoStream::ReadLevel() {
  const std::size_t channels = m_impl->ChannelCount;
  detail::SampleBuffer<std::int16_t>& block = m_impl->Level;
  block.resize(LevelBlockSamples(m_impl->Rate, channels));
  const std::size_t got = Read(block.data(), block.size());
  if (got == 0) return std::nullopt;
  return LevelOf(block.data(), got, channels);
}

void TempoStream::SetProcessHook(std::function<void(std::int16_t*, std::size_t)> hook) {
  m_impl->Hook = std::move(hook);
}

double TempoStream::PositionSeconds() const { return m_impl->FilePosition(); }

double TempoStream::LengthSeconds() const { return m_impl->Source->LengthSeconds(); }

bool TempoStream::Seek(double seconds) {
  Impl& d = *m_impl;
  if (!d.Source->Seek(seconds)) return false;
  d.ClearStretcher();
  if (d.NeedsOtherEngine()) d.SwitchEngine();
  d.Out.clear();
  d.OutPos = 0;
  d.Flushed = false;
  d.Delivered = false;
  return true;
}

void TempoStream::SetPauseMap(PauseMap map) { m_impl->Input->SetMap(std::move(map)); }

const DecodingStream& TempoStream::Source() const { return *m_impl->Source; }

void TempoStream::SetLoop(std::int64_t startFrame, std::int64_t endFrame) {
  m_impl->Source->SetLoop(startFrame, endFrame);
}

void TempoStream::SetParametersAtWrap(const StretchParameters& parameters) {
  const std::lock_guard lock(m_impl->WrapLock);
  m_impl->AtWrap = parameters;
}

void TempoStream::SetCountIn(std::optional<CountInBeat> beat) {
  const std::lock_guard lock(m_impl->WrapLock);
  m_impl->CountIn = beat;
}

void TempoStream::CountInNow() {
  const std::lock_guard lock(m_impl->WrapLock);
  m_impl->CountInDue = true;
}

std::uint64_t TempoStream::WrapsDone() const { return m_impl->Wraps.load(std::memory_order_acquire); }

}  // namespace vt::audio
