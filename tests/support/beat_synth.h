#pragma once
// Generated material with a known tempo, for the tempo estimator's tests and benchmark: click
// tracks, a drum kit (kick, snare, hi-hat synthesised), a bass line, and noise. Mono floats in
// -1..1; the same seed gives the same samples.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace vt::test {

using Samples = std::vector<float>;

inline Samples Silence(double seconds, int rate) { return Samples(std::size_t(seconds * rate), 0.0f); }

// Adds the sound at that second (clipped at the end of the buffer).
inline void AddAt(Samples& out, const Samples& sound, double second, int rate, float gain = 1) {
  const auto start = std::size_t(std::llround(second * rate));
  for (std::size_t i = 0; i < sound.size() && start + i < out.size(); ++i) out[start + i] += gain * sound[i];
}

inline Samples Click(int rate) {
  Samples s(std::size_t(rate * 0.01));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / rate;
    s[i] = float(std::sin(2 * std::numbers::pi * 1000 * t) * std::exp(-t * 400));
  }
  return s;
}

inline Samples Kick(int rate) {
  Samples s(std::size_t(rate * 0.3));
  double phase = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / rate;
    phase += 2 * std::numbers::pi * (50 + 100 * std::exp(-t * 30)) / rate;  // 150 Hz falling to 50
    s[i] = float(std::sin(phase) * std::exp(-t * 9));
  }
  return s;
}

inline Samples Snare(int rate, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-1, 1);
  Samples s(std::size_t(rate * 0.2));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / rate;
    s[i] = float((0.7 * noise(random) + 0.5 * std::sin(2 * std::numbers::pi * 185 * t)) * std::exp(-t * 22));
  }
  return s;
}

inline Samples HiHat(int rate, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-1, 1);
  Samples s(std::size_t(rate * 0.05));
  float last = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = double(i) / rate;
    const float n = noise(random);
    s[i] = float((n - last) * 0.5 * std::exp(-t * 90));  // a first difference: the highs only
    last = n;
  }
  return s;
}

// A click on every beat, the first of each bar of four louder.
inline Samples ClickTrack(double bpm, double seconds, int rate) {
  Samples out = Silence(seconds, rate);
  const Samples click = Click(rate);
  const double beat = 60.0 / bpm;
  int n = 0;
  for (double t = 0.05; t < seconds; t = 0.05 + beat * ++n) AddAt(out, click, t, rate, n % 4 == 0 ? 0.8f : 0.5f);
  return out;
}

// Kick on 1 and 3, snare on 2 and 4, hi-hat on the eighths: the common rock beat.
inline Samples DrumPattern(double bpm, double seconds, int rate, std::uint32_t seed = 1) {
  Samples out = Silence(seconds, rate);
  const Samples kick = Kick(rate), snare = Snare(rate, seed), hat = HiHat(rate, seed + 1);
  const double eighth = 30.0 / bpm;
  int n = 0;
  for (double t = 0.05; t < seconds; t = 0.05 + eighth * ++n) {
    AddAt(out, hat, t, rate, n % 2 == 0 ? 0.25f : 0.18f);
    if (n % 4 == 0) AddAt(out, kick, t, rate, 0.7f);
    if (n % 4 == 2) AddAt(out, snare, t, rate, 0.45f);
  }
  return out;
}

// A plucked bass, one note a beat, walking through a bar of four roots.
inline Samples BassLine(double bpm, double seconds, int rate) {
  Samples out = Silence(seconds, rate);
  const double roots[] = {55.0, 65.41, 73.42, 49.0};
  const double beat = 60.0 / bpm;
  int n = 0;
  for (double t = 0.05; t < seconds; t = 0.05 + beat * ++n) {
    const double hz = roots[(n / 4) % 4] * (n % 2 ? 1.5 : 1.0);
    Samples note(std::size_t(beat * 0.9 * rate));
    for (std::size_t i = 0; i < note.size(); ++i) {
      const double u = double(i) / rate;
      const double x = 2 * std::numbers::pi * hz * u;
      note[i] = float((std::sin(x) + 0.4 * std::sin(2 * x) + 0.2 * std::sin(3 * x)) * std::exp(-u * 4) *
                      std::min(1.0, u * 200));
    }
    AddAt(out, note, t, rate, 0.3f);
  }
  return out;
}

inline Samples WhiteNoise(double seconds, int rate, std::uint32_t seed = 7) {
  std::mt19937 random(seed);
  std::normal_distribution<float> noise(0, 0.2f);
  Samples out(std::size_t(seconds * rate));
  for (float& s : out) s = noise(random);
  return out;
}

// Sums the parts (the shorter ones padded with silence), each at its gain.
inline Samples Mix(const std::vector<std::pair<const Samples*, float>>& parts) {
  std::size_t n = 0;
  for (const auto& p : parts) n = std::max(n, p.first->size());
  Samples out(n, 0);
  for (const auto& [part, gain] : parts) {
    for (std::size_t i = 0; i < part->size(); ++i) out[i] += gain * (*part)[i];
  }
  return out;
}

}  // namespace vt::test
