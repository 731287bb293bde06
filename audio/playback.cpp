#include "audio/playback.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "audio/spsc_ring.h"

namespace vt::audio {

namespace {

// Ring and block sizes set how late a live change is heard: what sits in the ring, in the
// block being written and in the device's buffer still carries the old values.
constexpr double kRingSeconds = 0.040;
constexpr std::size_t kBlockFrames = 512;
constexpr std::size_t kMaxMarkers = 512;
constexpr std::uint64_t kNoEnd = std::numeric_limits<std::uint64_t>::max();
constexpr float kUnsetGain = std::numeric_limits<float>::quiet_NaN();
// Pause and resume fade the sound out and in this long; a seek while playing cross-fades from
// what was playing to the new place over as long.
constexpr double kTransportFadeSeconds = 0.010;
// The longest Pause() waits for the callback to have played its fade-out.
constexpr std::chrono::milliseconds kPauseWaitLimit{150};

struct Marker {
  std::uint64_t Index;  // sample index in the ring's count
  double Seconds;       // position in the file of that sample
};

}  // namespace

struct Playback::Impl {
  explicit Impl(std::size_t ringSamples) : Ring(ringSamples) {}

  std::unique_ptr<TempoStream> Stream;  // the worker's once it runs
  std::unique_ptr<AudioOutput> Output;
  SpscRing<std::int16_t> Ring;
  int Rate = 0;
  std::size_t ChannelCount = 0;
  double Length = 0;
  std::thread Worker;
  std::atomic<bool> Quit{false};
  bool Playing = false;        // GUI thread only
  bool DeviceStarted = false;  // GUI thread only; the device runs on, silent, while paused
  std::size_t TransportFadeFrames = 0;

  // Written by the GUI thread, applied by the worker between blocks. Until the first
  // SetParameters() the stream keeps what it was given before.
  std::mutex ParametersLock;  // GUI thread and worker only, never the callback
  StretchParameters Parameters;
  std::atomic<std::uint32_t> SettingsGeneration{0};
  PauseMap Pauses;  // under ParametersLock
  std::atomic<std::uint32_t> PausesGeneration{0};
  StretchParameters LastSet;  // GUI thread only
  std::atomic<double> SeekTarget{0};
  std::atomic<std::uint32_t> SeekGeneration{0};
  std::atomic<std::uint32_t> SeekDone{0};
  // The latest seek was asked for while playing: the worker cross-fades into it and the
  // callback plays on meanwhile, instead of dropping what the ring holds.
  std::atomic<bool> SeekCrossfade{false};
  // Where in the ring the latest seek's sound begins: until it is heard, the position is its target.
  std::atomic<std::uint64_t> SeekHeardFrom{0};
  // Pause asked for: the callback fades out and then holds, taking nothing from the ring, until
  // a resume, which fades in from where it held.
  std::atomic<bool> Holding{false};
  std::atomic<bool> Held{false};  // the callback has faded out and takes nothing more

  // Between the worker and the callback.
  std::atomic<std::uint64_t> DiscardBefore{0};
  std::atomic<std::uint64_t> EndIndex{kNoEnd};

  // Volume: the latest request of the GUI thread, published under a sequence count that is
  // odd while it is being written (the callback then keeps its state and looks again next
  // time), so that any number of requests while paused cannot overflow anything.
  std::atomic<std::uint32_t> VolumeSequence{0};
  std::atomic<float> VolumeFrom{kUnsetGain};  // start of a slide; unset = the gain now
  std::atomic<float> VolumeTo{1};
  std::atomic<int> VolumeFrames{0};            // 0 = at once
  std::atomic<std::uint32_t> VolumeSeen{0};    // the last sequence the callback took
  float LastSetVolume = 1;                     // GUI thread only
  bool LastWasSet = false;                     // GUI thread only
  // A fade to -1: it cannot be undone by later volume requests.
  std::atomic<int> StopFadeFrames{-1};
  std::atomic<float> Gain{1};
  // The callback's own state.
  float cbTarget = 1;
  float cbGain = 1;
  float cbStep = 0;
  int cbRemaining = 0;
  bool cbStopping = false;
  float cbTransport = 1;  // the pause fade's gain, 0 to 1

  void PublishVolume(float from, float to, int frames) {
    const std::uint32_t sequence = VolumeSequence.load(std::memory_order_relaxed);
    VolumeSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    VolumeFrom.store(from, std::memory_order_relaxed);
    VolumeTo.store(to, std::memory_order_relaxed);
    VolumeFrames.store(frames, std::memory_order_relaxed);
    VolumeSequence.store(sequence + 2, std::memory_order_release);
  }
  void TakeVolumeRequests();

  std::atomic<bool> Stopped{false};
  std::atomic<bool> Finished{false};
  std::atomic<std::uint64_t> FramesRendered{0};

  mutable std::mutex MarkerLock;  // worker and GUI thread only, never the callback
  std::deque<Marker> Markers;

  // The worker sleeps on this count until someone has something for it: a request of the GUI
  // thread, or room in the ring made by the callback (an atomic wait needs no lock, which
  // the callback must never take).
  std::atomic<std::uint32_t> Wake{0};
  void WakeWorker() {
    Wake.fetch_add(1, std::memory_order_release);
    Wake.notify_one();
  }

  std::size_t Render(std::int16_t* dst, std::size_t frames);
  void Work();
  std::size_t CrossfadeInto(const std::vector<std::int16_t>& tail, std::vector<std::int16_t>& block);
  void PushMarker(Marker m, bool reset) {
    const std::lock_guard lock(MarkerLock);
    if (reset) Markers.clear();
    Markers.push_back(m);
    while (Markers.size() > kMaxMarkers) Markers.pop_front();
  }
};

std::size_t Playback::Impl::Render(std::int16_t* dst, std::size_t frames) {
  const std::size_t wanted = frames * ChannelCount;
  if (Stopped.load(std::memory_order_acquire)) {
    std::fill(dst, dst + wanted, std::int16_t(0));
    return 0;
  }
  if (SeekDone.load(std::memory_order_acquire) != SeekGeneration.load(std::memory_order_acquire) &&
      !SeekCrossfade.load(std::memory_order_acquire)) {
    // A seek made while paused that the worker has not carried out yet: what the ring holds is
    // from before it.
    std::fill(dst, dst + wanted, std::int16_t(0));
    return 0;
  }
  const float transportStep = 1.0f / float(std::max<std::size_t>(1, TransportFadeFrames));
  const bool holding = Holding.load(std::memory_order_acquire);
  // Pausing: only what the fade-out still needs is taken; the rest waits in the ring.
  std::size_t take = wanted;
  if (holding) take = std::min(wanted, std::size_t(std::ceil(cbTransport / transportStep)) * ChannelCount);
  if (take == 0) {
    Held.store(true, std::memory_order_release);
    std::fill(dst, dst + wanted, std::int16_t(0));
    return 0;
  }
  const std::uint64_t readBefore = Ring.ReadIndex();
  Ring.SkipTo(DiscardBefore.load(std::memory_order_acquire));
  TakeVolumeRequests();
  const std::size_t got = Ring.Read(dst, take);
  if (Ring.ReadIndex() != readBefore) WakeWorker();  // room for the worker
  const std::size_t gotFrames = got / ChannelCount;
  std::size_t audible = gotFrames;
  for (std::size_t f = 0; f < gotFrames; ++f) {
    if (cbRemaining > 0) {
      cbGain += cbStep;
      if (--cbRemaining == 0) cbGain = cbTarget;
    } else if (cbStopping) {
      // The fade to -1 is done: silence from here on, and the playback ends.
      audible = f;
      Stopped.store(true, std::memory_order_release);
      break;
    }
    if (holding) {
      cbTransport = std::max(0.0f, cbTransport - transportStep);
    } else if (cbTransport < 1.0f) {
      cbTransport = std::min(1.0f, cbTransport + transportStep);
    }
    const float gain = cbGain * cbTransport;
    if (gain != 1.0f) {
      std::int16_t* frame = dst + f * ChannelCount;
      for (std::size_t c = 0; c < ChannelCount; ++c) frame[c] = std::int16_t(std::lrint(float(frame[c]) * gain));
    }
  }
  if (cbStopping && cbRemaining == 0 && audible == gotFrames && gotFrames > 0) Stopped.store(true, std::memory_order_release);
  if (holding && cbTransport <= 0.0f) Held.store(true, std::memory_order_release);
  std::fill(dst + audible * ChannelCount, dst + wanted, std::int16_t(0));
  Gain.store(cbGain, std::memory_order_relaxed);
  FramesRendered.fetch_add(gotFrames, std::memory_order_relaxed);
  if (got < take && Ring.ReadIndex() >= EndIndex.load(std::memory_order_acquire)) {
    Finished.store(true, std::memory_order_release);
  }
  return audible;
}

void Playback::Impl::TakeVolumeRequests() {
  if (!cbStopping) {
    const int stopFrames = StopFadeFrames.load(std::memory_order_acquire);
    if (stopFrames >= 0) {
      cbStopping = true;
      cbTarget = 0;
      cbRemaining = stopFrames;
      if (stopFrames == 0) {
        cbGain = 0;
      } else {
        cbStep = -cbGain / float(stopFrames);
      }
      return;
    }
  } else {
    return;
  }
  const std::uint32_t before = VolumeSequence.load(std::memory_order_acquire);
  if ((before & 1u) != 0 || before == VolumeSeen.load(std::memory_order_relaxed)) return;
  const float from = VolumeFrom.load(std::memory_order_relaxed);
  const float to = VolumeTo.load(std::memory_order_relaxed);
  const int frames = VolumeFrames.load(std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  if (VolumeSequence.load(std::memory_order_relaxed) != before) return;  // being rewritten: next time
  VolumeSeen.store(before, std::memory_order_release);
  if (!std::isnan(from)) cbGain = from;
  cbTarget = to;
  if (frames <= 0) {
    cbGain = to;
    cbRemaining = 0;
  } else {
    cbStep = (to - cbGain) / float(frames);
    cbRemaining = frames;
  }
}

// Reads the stream's next samples into block (grown to hold at least the tail) with the tail
// faded out over them; returns how many samples block now holds.
std::size_t Playback::Impl::CrossfadeInto(const std::vector<std::int16_t>& tail, std::vector<std::int16_t>& block) {
  if (block.size() < tail.size()) block.resize(tail.size());
  std::size_t got = 0;
  while (got < tail.size()) {
    const std::size_t n = Stream->Read(block.data() + got, block.size() - got);
    if (n == 0) break;
    got += n;
  }
  // Past the file's end the new place has nothing: the tail fades out over silence.
  std::fill(block.begin() + std::ptrdiff_t(got), block.begin() + std::ptrdiff_t(std::max(got, tail.size())), std::int16_t(0));
  got = std::max(got, tail.size());
  const std::size_t frames = tail.size() / ChannelCount;
  for (std::size_t f = 0; f < frames; ++f) {
    const float gain = (float(f) + 0.5f) / float(frames);
    for (std::size_t c = 0; c < ChannelCount; ++c) {
      const std::size_t i = f * ChannelCount + c;
      const float mixed = float(block[i]) * gain + float(tail[i]) * (1.0f - gain);
      block[i] = std::int16_t(std::lrint(std::clamp(mixed, -32768.0f, 32767.0f)));
    }
  }
  return got;
}

void Playback::Impl::Work() {
  std::vector<std::int16_t> block(kBlockFrames * ChannelCount);
  std::size_t pendingCount = 0;
  std::size_t pendingPos = 0;
  double positionAfterBlock = 0;
  bool ended = false;
  std::uint32_t settingsSeen = 0;
  std::uint32_t pausesSeen = 0;
  std::uint32_t seekSeen = 0;
  while (!Quit.load(std::memory_order_acquire)) {
    // Taken before looking for work: a request made after this wakes the wait below at once.
    const std::uint32_t ticket = Wake.load(std::memory_order_acquire);
    const std::uint32_t settings = SettingsGeneration.load(std::memory_order_acquire);
    if (settings != settingsSeen) {
      settingsSeen = settings;
      StretchParameters parameters;
      {
        const std::lock_guard lock(ParametersLock);
        parameters = Parameters;
      }
      Stream->SetParameters(parameters);
    }
    // Taken in stride: what the stretcher holds plays as it is, the input from here on is cut.
    const std::uint32_t pauses = PausesGeneration.load(std::memory_order_acquire);
    if (pauses != pausesSeen) {
      pausesSeen = pauses;
      PauseMap map;
      {
        const std::lock_guard lock(ParametersLock);
        map = Pauses;
      }
      Stream->SetPauseMap(std::move(map));
    }
    const std::uint32_t seek = SeekGeneration.load(std::memory_order_acquire);
    if (seek != seekSeen) {
      seekSeen = seek;
      const double target = SeekTarget.load();
      const bool crossfade = SeekCrossfade.load(std::memory_order_acquire);
      // Playing, what the ring holds plays out and what would have followed fades out under the
      // new place: no gap, no step.
      std::vector<std::int16_t> tail;
      if (crossfade) {
        const std::size_t tailSamples = TransportFadeFrames * ChannelCount;
        tail.assign(block.begin() + std::ptrdiff_t(pendingPos), block.begin() + std::ptrdiff_t(pendingCount));
        while (!ended && tail.size() < tailSamples) {
          const std::size_t n = Stream->Read(block.data(), block.size());
          if (n == 0) break;
          tail.insert(tail.end(), block.begin(), block.begin() + std::ptrdiff_t(n));
        }
        if (tail.size() > tailSamples) tail.resize(tailSamples);
      }
      Stream->Seek(target);
      pendingCount = pendingPos = 0;
      ended = false;
      EndIndex.store(kNoEnd, std::memory_order_release);
      const std::uint64_t from = Ring.WriteIndex();
      if (!crossfade) DiscardBefore.store(from, std::memory_order_release);
      PushMarker({from, Stream->PositionSeconds()}, !crossfade);
      if (!tail.empty()) {
        pendingCount = CrossfadeInto(tail, block);
        positionAfterBlock = Stream->PositionSeconds();
      }
      SeekHeardFrom.store(from, std::memory_order_release);
      SeekDone.store(seek, std::memory_order_release);
    }
    if (!ended) {
      if (pendingPos == pendingCount) {
        const std::size_t n = Stream->Read(block.data(), block.size());
        if (n == 0) {
          ended = true;
          EndIndex.store(Ring.WriteIndex(), std::memory_order_release);
          continue;
        }
        pendingCount = n;
        pendingPos = 0;
        positionAfterBlock = Stream->PositionSeconds();
      }
      pendingPos += Ring.Write(block.data() + pendingPos, pendingCount - pendingPos);
      if (pendingPos == pendingCount) {
        PushMarker({Ring.WriteIndex(), positionAfterBlock}, false);
        continue;  // room for more, perhaps
      }
    }
    Wake.wait(ticket, std::memory_order_acquire);
  }
}

Playback::Playback(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

Playback::~Playback() {
  // The callback uses the ring and the worker the stream: stop the callbacks first.
  m_impl->Output->Close();
  m_impl->Quit = true;
  m_impl->WakeWorker();
  if (m_impl->Worker.joinable()) m_impl->Worker.join();
}

core::Result<std::unique_ptr<Playback>> Playback::Create(std::unique_ptr<TempoStream> stream,
                                                         std::unique_ptr<AudioOutput> output) {
  if (!stream || !output) return core::Failure{QStringLiteral("no stream or no output")};
  const std::size_t channels = std::size_t(stream->Channels());
  const auto ringSamples = std::size_t(std::lround(kRingSeconds * stream->SampleRate())) * channels;
  auto impl = std::make_unique<Impl>(ringSamples);
  impl->Rate = stream->SampleRate();
  impl->ChannelCount = channels;
  impl->TransportFadeFrames = std::size_t(std::lround(kTransportFadeSeconds * stream->SampleRate()));
  impl->Length = stream->LengthSeconds();
  impl->LastSet = stream->Parameters();
  impl->Stream = std::move(stream);
  impl->Output = std::move(output);
  Impl* d = impl.get();
  const core::Result<void> opened = d->Output->Open(
      {d->Rate, int(d->ChannelCount)}, [d](std::int16_t* dst, std::size_t frames) { return d->Render(dst, frames); });
  if (!opened.Ok()) return opened.Error();
  // Before the worker runs: the position is the stream's own (a start inside the file) at once.
  d->PushMarker({0, d->Stream->PositionSeconds()}, true);
  d->Worker = std::thread([d] { d->Work(); });
  return std::unique_ptr<Playback>(new Playback(std::move(impl)));
}

void Playback::Play() {
  Impl& d = *m_impl;
  if (d.Playing || !IsActive()) return;
  d.Holding.store(false, std::memory_order_release);
  d.Held.store(false, std::memory_order_release);
  if (!d.DeviceStarted) d.Output->Start();
  d.DeviceStarted = true;
  d.Playing = true;
}

void Playback::Pause() {
  Impl& d = *m_impl;
  if (!d.Playing) return;
  // Faded out by the callback, which then holds what is left in the ring; the device stops
  // once the fade has been played (one device period at most, a bound should it stall).
  d.Holding.store(true, std::memory_order_release);
  d.Playing = false;
  const auto until = std::chrono::steady_clock::now() + kPauseWaitLimit;
  while (!d.Held.load(std::memory_order_acquire) && IsActive() && !OutputLost() &&
         std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  d.Output->Stop();
  d.DeviceStarted = false;
}

void Playback::Stop() {
  Impl& d = *m_impl;
  d.Stopped.store(true, std::memory_order_release);
  d.Output->Stop();
  d.Playing = false;
  d.DeviceStarted = false;
}

bool Playback::IsActive() const { return !m_impl->Stopped.load() && !m_impl->Finished.load(); }
bool Playback::IsPlaying() const { return m_impl->Playing && IsActive(); }
bool Playback::OutputRunning() const { return m_impl->DeviceStarted; }

void Playback::SetVolume(double volume) { SlideVolume(volume, 0); }

void Playback::SlideVolume(double target, int ms) {
  Impl& d = *m_impl;
  const int frames = std::max(0, int(std::lround(double(ms) * d.Rate / 1000.0)));
  if (target < 0) {
    d.StopFadeFrames.store(frames, std::memory_order_release);
    // Paused, no callback runs: a fade to -1 then has nothing to fade and ends at once.
    if (!d.Playing) d.Stopped.store(true, std::memory_order_release);
    return;
  }
  const float to = float(std::clamp(target, 0.0, 1.0));
  // A slide right after a volume the callback has not taken yet starts from that volume.
  const bool setPending = d.LastWasSet && d.VolumeSeen.load(std::memory_order_acquire) !=
                                              d.VolumeSequence.load(std::memory_order_relaxed);
  d.PublishVolume(frames == 0 ? to : (setPending ? d.LastSetVolume : kUnsetGain), to, frames);
  d.LastWasSet = frames == 0;
  if (frames == 0) d.LastSetVolume = to;
}

double Playback::Volume() const { return m_impl->Gain.load(); }

double Playback::PositionSeconds() const {
  const Impl& d = *m_impl;
  if (d.SeekDone.load(std::memory_order_acquire) != d.SeekGeneration.load(std::memory_order_acquire)) {
    return d.SeekTarget.load();
  }
  const auto buffered = std::uint64_t(std::lround(d.Output->BufferSeconds() * d.Rate)) * d.ChannelCount;
  const std::uint64_t read = d.Ring.ReadIndex();
  const std::lock_guard lock(d.MarkerLock);
  if (d.Markers.empty()) return 0;
  const std::uint64_t base = d.Markers.front().Index;
  const std::uint64_t heard = read > base + buffered ? read - buffered : base;
  // A seek made while playing: what was playing before it is still being heard.
  if (heard < d.SeekHeardFrom.load(std::memory_order_acquire)) return d.SeekTarget.load();
  const Marker* before = &d.Markers.front();
  for (const Marker& m : d.Markers) {
    if (m.Index > heard) {
      if (m.Index == before->Index) return m.Seconds;
      const double t = double(heard - before->Index) / double(m.Index - before->Index);
      return before->Seconds + t * (m.Seconds - before->Seconds);
    }
    before = &m;
  }
  return before->Seconds;
}

double Playback::LengthSeconds() const { return m_impl->Length; }

void Playback::Seek(double seconds) {
  Impl& d = *m_impl;
  d.SeekTarget.store(std::max(0.0, seconds));
  d.SeekCrossfade.store(d.Playing, std::memory_order_release);
  d.SeekGeneration.fetch_add(1, std::memory_order_release);
  d.WakeWorker();
}

void Playback::SetParameters(const StretchParameters& parameters) {
  Impl& d = *m_impl;
  {
    const std::lock_guard lock(d.ParametersLock);
    d.Parameters = parameters;
  }
  d.LastSet = parameters;
  d.SettingsGeneration.fetch_add(1, std::memory_order_release);
  d.WakeWorker();
}

const StretchParameters& Playback::Parameters() const { return m_impl->LastSet; }

void Playback::SetPauseMap(PauseMap map) {
  Impl& d = *m_impl;
  {
    const std::lock_guard lock(d.ParametersLock);
    d.Pauses = std::move(map);
  }
  d.PausesGeneration.fetch_add(1, std::memory_order_release);
  d.WakeWorker();
}

std::uint64_t Playback::FramesRendered() const { return m_impl->FramesRendered.load(); }

bool Playback::OutputLost() const { return m_impl->Output && m_impl->Output->Lost(); }
int Playback::SampleRate() const { return m_impl->Rate; }
int Playback::Channels() const { return int(m_impl->ChannelCount); }

void Playback::SetLoop(double startSeconds, double endSeconds) {
  const double rate = double(m_impl->Stream->SampleRate());
  m_impl->Stream->SetLoop(std::llround(startSeconds * rate), std::llround(endSeconds * rate));
}

}  // namespace vt::audio

namespace vt::audio {

void Playback::SetParametersAtWrap(const StretchParameters& parameters) {
  m_impl->Stream->SetParametersAtWrap(parameters);
}
void Playback::SetCountIn(std::optional<CountInBeat> beat) { m_impl->Stream->SetCountIn(beat); }
void Playback::CountInNow() { m_impl->Stream->CountInNow(); }
std::uint64_t Playback::WrapsDone() const { return m_impl->Stream->WrapsDone(); }

}  // namespace vt::audio
