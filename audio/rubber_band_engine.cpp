#include "audio/rubber_band_engine.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace vt::audio {

namespace {

using RubberBand::RubberBandStretcher;

// The most frames handed to one process() call; larger inputs are cut into such pieces.
constexpr std::size_t kMaxProcessFrames = 512;

// High-quality pitch: the consistent-pitch mode smears drum hits (about a fifth of isolated
// clicks lost at x1.2); it is not needed here: live pitch steps come out without a step or a
// dip in this mode (tests/audio/tempo_stream_test.cpp measures them).
constexpr RubberBandStretcher::Options kOptions =
    RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner |
    RubberBandStretcher::OptionChannelsTogether | RubberBandStretcher::OptionPitchHighQuality;
// Voices: the formants stay where they were when the pitch moves (a pitch or rate change), so
// that a voice keeps its character. The short window was measured too (bench/
// speech_setting_bench.sh): closer at +80 % but further at +50 %, further on the mean; the
// older engine with its soft detector much further. Neither is taken.
constexpr RubberBandStretcher::Options kSpeechOptions = kOptions | RubberBandStretcher::OptionFormantPreserved;

class RubberBandEngine final : public StretchEngine {
 public:
  RubberBandEngine(int sampleRate, int channels, bool speech)
      : m_speech(speech),
        m_sampleRate(std::size_t(sampleRate)),
        m_channels(std::size_t(channels)),
        m_planes(m_channels, std::vector<float>(kMaxProcessFrames)),
        m_pointers(m_channels) {
    NewStretcher();
  }

  [[nodiscard]] core::TimeStretchEngine Kind() const override { return core::TimeStretchEngine::HighQuality; }

  void SetSpeed(double tempoPercent, double pitchSemitones, double rate) override {
    // The same factors the standard engine works with, so both owe the same output length.
    m_speed = (1.0 + 0.01 * tempoPercent) * rate;
    m_pitchScale = std::exp2(pitchSemitones / 12.0) * rate;
    m_stretch->setTimeRatio(1.0 / m_speed);
    m_stretch->setPitchScale(m_pitchScale);
  }
  void SetWindows(int, int, int) override {}
  [[nodiscard]] bool Serves(bool speech) const override { return speech == m_speech; }
  [[nodiscard]] double Speed() const override { return m_speed; }

  void Put(const float* interleaved, std::size_t frames) override {
    if (!m_started) Start();
    m_input += double(frames);
    while (frames > 0) {
      const std::size_t n = std::min(frames, kMaxProcessFrames);
      for (std::size_t c = 0; c < m_channels; ++c) {
        float* plane = m_planes[c].data();
        for (std::size_t i = 0; i < n; ++i) plane[i] = interleaved[i * m_channels + c];
      }
      Process(n);
      interleaved += n * m_channels;
      frames -= n;
    }
  }

  [[nodiscard]] std::size_t Available() const override { return (m_out.size() - m_outPos) / m_channels; }

  std::size_t Receive(float* interleaved, std::size_t maxFrames) override {
    const std::size_t n = std::min(maxFrames, Available());
    std::copy_n(m_out.data() + m_outPos, n * m_channels, interleaved);
    m_outPos += n * m_channels;
    if (m_outPos == m_out.size()) {
      m_out.clear();
      m_outPos = 0;
    }
    return n;
  }

  [[nodiscard]] double Unprocessed() const override { return std::max(0.0, m_input - m_consumed); }

  void KeepAvailable(std::size_t frames) override {
    m_out.resize(m_outPos + std::min(frames, Available()) * m_channels);
  }

  void Clear() override {
    // A fresh stretcher: after reset() the library's output is not quite that of a new one,
    // and a second pass from the start must repeat the first.
    NewStretcher();
    m_started = false;
    m_discard = 0;
    m_out.clear();
    m_outPos = 0;
    m_input = 0;
    m_consumed = 0;
  }

 private:
  void NewStretcher() {
    // Made at unchanged speed and then set, as on the first start: the library's start pad and
    // delay come out the same way every time.
    m_stretch = std::make_unique<RubberBandStretcher>(m_sampleRate, m_channels, m_speech ? kSpeechOptions : kOptions);
    m_stretch->setMaxProcessSize(kMaxProcessFrames);
    m_stretch->setTimeRatio(1.0 / m_speed);
    m_stretch->setPitchScale(m_pitchScale);
  }

  // Real-time mode pads nothing itself: silence goes in ahead of the first sample and the
  // delay it causes is cut from the output, at the speed in force at the start.
  void Start() {
    std::size_t pad = m_stretch->getPreferredStartPad();
    for (auto& plane : m_planes) std::fill(plane.begin(), plane.end(), 0.0f);
    while (pad > 0) {
      const std::size_t n = std::min(pad, kMaxProcessFrames);
      Process(n);
      pad -= n;
    }
    m_started = true;
    m_discard = m_stretch->getStartDelay();
    // What the pad produced so far is all delay.
    const std::size_t early = std::min(m_discard, Available());
    m_outPos += early * m_channels;
    m_discard -= early;
    m_out.erase(m_out.begin(), m_out.begin() + std::ptrdiff_t(m_outPos));
    m_outPos = 0;
  }

  void Process(std::size_t frames) {
    for (std::size_t c = 0; c < m_channels; ++c) m_pointers[c] = m_planes[c].data();
    m_stretch->process(m_pointers.data(), frames, false);
    Pull();
  }

  // Moves everything the library has ready into m_out, without the start delay.
  void Pull() {
    // process() is done with the input planes: their pointers make room for the output's.
    float** targets = m_pointers.data();
    for (int ready = m_stretch->available(); ready > 0; ready = m_stretch->available()) {
      const std::size_t n = std::min(std::size_t(ready), kMaxProcessFrames);
      if (m_retrieved.size() < m_channels) m_retrieved.assign(m_channels, std::vector<float>(kMaxProcessFrames));
      for (std::size_t c = 0; c < m_channels; ++c) targets[c] = m_retrieved[c].data();
      const std::size_t got = m_stretch->retrieve(targets, n);
      if (got == 0) break;
      const std::size_t skip = std::min(m_discard, got);
      m_discard -= skip;
      const std::size_t keep = got - skip;
      const std::size_t base = m_out.size();
      m_out.resize(base + keep * m_channels);
      for (std::size_t i = 0; i < keep; ++i) {
        for (std::size_t c = 0; c < m_channels; ++c) m_out[base + i * m_channels + c] = m_retrieved[c][skip + i];
      }
      if (m_started) m_consumed += double(keep) * m_speed;
    }
  }

  bool m_speech;
  std::size_t m_sampleRate;
  std::size_t m_channels;
  std::unique_ptr<RubberBandStretcher> m_stretch;
  std::vector<std::vector<float>> m_planes;     // input of one process() call, per channel
  std::vector<std::vector<float>> m_retrieved;  // output of one retrieve() call, per channel
  std::vector<float*> m_pointers;  // one per channel, for process() and retrieve()
  std::vector<float> m_out;  // ready output, interleaved
  std::size_t m_outPos = 0;
  bool m_started = false;
  std::size_t m_discard = 0;  // output frames still to drop for the start delay
  double m_speed = 1.0;       // input frames per output frame
  double m_pitchScale = 1.0;  // including the rate's share
  double m_input = 0;     // input frames put in since the start
  double m_consumed = 0;  // input frames the delivered-or-ready output stands for
};

}  // namespace

std::unique_ptr<StretchEngine> CreateRubberBandEngine(int sampleRate, int channels, bool speech) {
  try {
    return std::make_unique<RubberBandEngine>(sampleRate, channels, speech);
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace vt::audio
