#include "audio/sound_touch_engine.h"

#include <SoundTouch.h>

#include <cmath>
#include <exception>

namespace vt::audio {

namespace {

// The stretcher with the two values its own count of expected output is made of.
class Stretcher final : public soundtouch::SoundTouch {
 public:
  [[nodiscard]] double Speed() const { return rate * tempo; }
  // The transposer's rate: the playback rate times the pitch factor.
  [[nodiscard]] double EffectiveRate() const { return rate; }
};

class SoundTouchEngine final : public StretchEngine {
 public:
  [[nodiscard]] core::TimeStretchEngine Kind() const override { return core::TimeStretchEngine::Standard; }
  void SetSpeed(double tempoPercent, double pitchSemitones, double rate) override {
    m_stretch.setTempoChange(tempoPercent);
    m_stretch.setPitchSemiTones(pitchSemitones);
    m_stretch.setRate(rate);
  }
  // Its transposer runs before the stretcher while the effective rate is above 1 and after it
  // otherwise; a change across 1 moves samples between the two and loses their state.
  [[nodiscard]] bool BreaksLive(double, double pitchSemitones, double rate) const override {
    return (m_stretch.EffectiveRate() > 1.0) != (rate * std::exp2(pitchSemitones / 12.0) > 1.0);
  }
  void SetWindows(int sequenceMs, int seekWindowMs, int overlapMs) override {
    m_stretch.setSetting(SETTING_SEQUENCE_MS, sequenceMs);
    m_stretch.setSetting(SETTING_SEEKWINDOW_MS, seekWindowMs);
    m_stretch.setSetting(SETTING_OVERLAP_MS, overlapMs);
  }
  [[nodiscard]] double Speed() const override { return m_stretch.Speed(); }
  void Put(const float* interleaved, std::size_t frames) override {
    m_stretch.putSamples(interleaved, static_cast<unsigned>(frames));
  }
  [[nodiscard]] std::size_t Available() const override { return m_stretch.numSamples(); }
  std::size_t Receive(float* interleaved, std::size_t maxFrames) override {
    return m_stretch.receiveSamples(interleaved, static_cast<unsigned>(maxFrames));
  }
  [[nodiscard]] double Unprocessed() const override { return double(m_stretch.numUnprocessedSamples()); }
  void KeepAvailable(std::size_t frames) override { m_stretch.adjustAmountOfSamples(static_cast<unsigned>(frames)); }
  void Clear() override { m_stretch.clear(); }

  Stretcher& Inner() { return m_stretch; }

 private:
  Stretcher m_stretch;
};

}  // namespace

std::unique_ptr<StretchEngine> CreateSoundTouchEngine(int sampleRate, int channels) {
  auto engine = std::make_unique<SoundTouchEngine>();
  try {
    engine->Inner().setSampleRate(static_cast<unsigned>(sampleRate));
    engine->Inner().setChannels(static_cast<unsigned>(channels));
  } catch (const std::exception&) {
    return nullptr;  // a format the stretcher refuses
  }
  return engine;
}

}  // namespace vt::audio
