#include "audio/tempo_stream.h"

#include <SoundTouch.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "audio/sample_buffer.h"

namespace vt::audio {

namespace {

// Frames handed to the time-stretcher at a time. Small, so that a live change is heard soon
// after it is made: what the stretcher has already produced is played with the old values.
constexpr std::size_t kInputChunkFrames = 1024;
constexpr double kDeclickSeconds = 0.005;
constexpr double kLevelSeconds = 0.020;
// The time-stretcher throws for anything faster (hi-res recordings at 352.8 or 384 kHz).
constexpr int kMaxStretchRate = 192000;

struct Settings {
  double TempoPercent = 0;
  double PitchSemitones = 0;
  double RateHz = 0;  // 0 = the file's own rate
  int SequenceMs = 0;
  int SeekWindowMs = 0;
  int OverlapMs = 8;
};

}  // namespace

struct TempoStream::Impl {
  std::unique_ptr<DecodingStream> Source;
  soundtouch::SoundTouch Stretcher;
  int Rate = 0;
  std::size_t ChannelCount = 0;

  Settings Applied;
  Settings Wanted;
  bool PreventClick = false;
  bool Dirty = false;

  detail::SampleBuffer<float> Out;  // produced, not yet delivered, interleaved
  std::size_t OutPos = 0;
  std::size_t FadeInLeft = 0;  // frames still to ramp up after a declicked change
  std::size_t DeclickFrames = 0;
  bool Flushed = false;
  bool Delivered = false;  // anything delivered since the start or the last seek
  std::function<void(std::int16_t*, std::size_t)> Hook;

  void ApplyStretchSettings();
  void ApplySpeed(const Settings& s);
  void ApplyPending();
  bool Produce();
  std::size_t OutFrames() const { return (Out.size() - OutPos) / ChannelCount; }
  double FilePosition() const;
};

// Seconds of the file heard up to the next delivered frame: what is still inside the
// stretcher or waiting in Out has not been delivered yet.
double TempoStream::Impl::FilePosition() const {
  const double ratio = std::max(1e-6, const_cast<soundtouch::SoundTouch&>(Stretcher).getInputOutputSampleRatio());
  const double bufferedOut = double(Stretcher.numSamples()) + double(OutFrames());
  const double inputFrames = Source->PositionSeconds() * Rate -
                             double(Flushed ? 0 : Stretcher.numUnprocessedSamples()) - bufferedOut / ratio;
  const double seconds = std::max(0.0, inputFrames / Rate);
  const double length = Source->LengthSeconds();
  return length > 0 ? std::min(seconds, length) : seconds;
}

void TempoStream::Impl::ApplyStretchSettings() {
  Stretcher.setSetting(SETTING_SEQUENCE_MS, Wanted.SequenceMs);
  Stretcher.setSetting(SETTING_SEEKWINDOW_MS, Wanted.SeekWindowMs);
  Stretcher.setSetting(SETTING_OVERLAP_MS, Wanted.OverlapMs);
}

void TempoStream::Impl::ApplySpeed(const Settings& s) {
  Stretcher.setTempoChange(s.TempoPercent);
  Stretcher.setPitchSemiTones(s.PitchSemitones);
  Stretcher.setRate(s.RateHz > 0 ? s.RateHz / Rate : 1.0);
}

// Brings the wanted settings into effect between two blocks.
void TempoStream::Impl::ApplyPending() {
  if (!Dirty) return;
  Dirty = false;
  const bool pitchOrRate = Wanted.PitchSemitones != Applied.PitchSemitones || Wanted.RateHz != Applied.RateHz;
  if (PreventClick && pitchOrRate && Delivered && !Flushed) {
    // Fade out what the old values still give, then restart the stretcher at the point of the
    // file reached, with the new values fading in: changing its rate while it runs leaves
    // old material in its inner stages, which glitches some milliseconds later.
    while (OutFrames() < DeclickFrames && Produce()) {
    }
    const std::size_t n = std::min(DeclickFrames, OutFrames());
    float* p = Out.data() + OutPos;
    for (std::size_t i = 0; i < n; ++i) {
      const float gain = float(n - i) / float(n + 1);
      for (std::size_t c = 0; c < ChannelCount; ++c) p[i * ChannelCount + c] *= gain;
    }
    const double ratio = std::max(1e-6, Stretcher.getInputOutputSampleRatio());
    const double resumeAt = FilePosition() + double(n) / ratio / Rate;
    Out.resize(OutPos + n * ChannelCount);
    if (!Flushed && Source->Seek(resumeAt)) {
      Stretcher.clear();
      FadeInLeft = DeclickFrames;
    }
  }
  if (Wanted.SequenceMs != Applied.SequenceMs || Wanted.SeekWindowMs != Applied.SeekWindowMs ||
      Wanted.OverlapMs != Applied.OverlapMs) {
    ApplyStretchSettings();
  }
  ApplySpeed(Wanted);
  Applied = Wanted;
}

// Appends the next stretch of output to Out. Returns false once everything has been produced.
bool TempoStream::Impl::Produce() {
  while (Stretcher.numSamples() == 0) {
    if (Flushed) return false;
    const float* decoded = nullptr;
    const std::size_t available = Source->PeekFloat(&decoded);
    if (available > 0) {
      const std::size_t frames = std::min(available / ChannelCount, kInputChunkFrames);
      Stretcher.putSamples(decoded, static_cast<unsigned>(frames));
      Source->ConsumeFloat(frames * ChannelCount);
      continue;
    }
    // The output length is now exactly the input length times the ratio.
    Stretcher.flush();
    Flushed = true;
  }
  const std::size_t frames = Stretcher.numSamples();
  const std::size_t base = Out.size();
  Out.resize(base + frames * ChannelCount);
  const unsigned got = Stretcher.receiveSamples(Out.data() + base, static_cast<unsigned>(frames));
  Out.resize(base + std::size_t(got) * ChannelCount);
  if (FadeInLeft > 0) {
    float* p = Out.data() + base;
    for (std::size_t i = 0; i < got && FadeInLeft > 0; ++i, --FadeInLeft) {
      const float gain = float(DeclickFrames - FadeInLeft + 1) / float(DeclickFrames + 1);
      for (std::size_t c = 0; c < ChannelCount; ++c) p[i * ChannelCount + c] *= gain;
    }
  }
  return true;
}

TempoStream::TempoStream(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
TempoStream::~TempoStream() = default;

std::unique_ptr<TempoStream> TempoStream::Create(std::unique_ptr<DecodingStream> source) {
  if (!source || source->Channels() < 1 || source->Channels() > 16 || source->SampleRate() <= 0 ||
      source->SampleRate() > kMaxStretchRate) {
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->Rate = source->SampleRate();
  impl->ChannelCount = std::size_t(source->Channels());
  impl->Source = std::move(source);
  impl->DeclickFrames = std::size_t(std::lround(kDeclickSeconds * impl->Rate));
  try {
    impl->Stretcher.setSampleRate(static_cast<unsigned>(impl->Rate));
    impl->Stretcher.setChannels(static_cast<unsigned>(impl->ChannelCount));
    impl->ApplyStretchSettings();
    impl->ApplySpeed(impl->Wanted);
  } catch (const std::exception&) {
    return nullptr;  // a format the time-stretcher refuses
  }
  return std::unique_ptr<TempoStream>(new TempoStream(std::move(impl)));
}

void TempoStream::SetTempo(double percent) {
  if (!(percent >= -95 && percent <= 5000)) return;
  m_impl->Wanted.TempoPercent = percent;
  m_impl->Dirty = true;
}

void TempoStream::SetPitch(double semitones) {
  if (!(semitones >= -60 && semitones <= 60)) return;
  m_impl->Wanted.PitchSemitones = semitones;
  m_impl->Dirty = true;
}

void TempoStream::SetRate(double hz) {
  if (!(hz >= m_impl->Rate / 20.0 && hz <= m_impl->Rate * 20.0)) return;
  m_impl->Wanted.RateHz = hz;
  m_impl->Dirty = true;
}

void TempoStream::SetPreventClick(bool on) { m_impl->PreventClick = on; }

void TempoStream::SetSequenceMs(int ms) {
  if (ms < 0 || ms > 500) return;
  m_impl->Wanted.SequenceMs = ms;
  m_impl->Dirty = true;
}

void TempoStream::SetSeekWindowMs(int ms) {
  if (ms < 0 || ms > 500) return;
  m_impl->Wanted.SeekWindowMs = ms;
  m_impl->Dirty = true;
}

void TempoStream::SetOverlapMs(int ms) {
  if (ms < 0 || ms > 100) return;
  m_impl->Wanted.OverlapMs = ms;
  m_impl->Dirty = true;
}

int TempoStream::SampleRate() const { return m_impl->Rate; }
int TempoStream::Channels() const { return int(m_impl->ChannelCount); }

bool TempoStream::Active() const {
  const Impl& d = *m_impl;
  return d.OutPos < d.Out.size() || !d.Flushed || d.Stretcher.numSamples() > 0;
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

std::optional<LevelReading> TempoStream::ReadLevel() {
  const std::size_t channels = m_impl->ChannelCount;
  std::vector<std::int16_t> block(std::size_t(std::lround(kLevelSeconds * m_impl->Rate)) * channels);
  const std::size_t got = Read(block.data(), block.size());
  if (got == 0) return std::nullopt;
  LevelReading level;
  for (std::size_t i = 0; i < got; i += channels) {
    level.Left = std::max(level.Left, std::abs(int(block[i])));
    level.Right = std::max(level.Right, std::abs(int(block[i + (channels > 1 ? 1 : 0)])));
  }
  level.Left = std::min(level.Left, 32767);
  level.Right = std::min(level.Right, 32767);
  return level;
}

void TempoStream::SetProcessHook(std::function<void(std::int16_t*, std::size_t)> hook) {
  m_impl->Hook = std::move(hook);
}

double TempoStream::PositionSeconds() const { return m_impl->FilePosition(); }

double TempoStream::LengthSeconds() const { return m_impl->Source->LengthSeconds(); }

bool TempoStream::Seek(double seconds) {
  Impl& d = *m_impl;
  if (!d.Source->Seek(seconds)) return false;
  d.Stretcher.clear();
  d.Out.clear();
  d.OutPos = 0;
  d.FadeInLeft = 0;
  d.Flushed = false;
  d.Delivered = false;
  return true;
}

const DecodingStream& TempoStream::Source() const { return *m_impl->Source; }

}  // namespace vt::audio
