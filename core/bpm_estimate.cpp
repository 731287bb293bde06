#include "core/bpm_estimate.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

namespace vt::core {

namespace {

constexpr double kEnvelopeRate = 200;  // onset frames a second: 5 ms, fine enough for the comb
constexpr double kMinBpm = 40;
constexpr double kMaxBpm = 240;
constexpr double kBpmStep = 0.01;
constexpr double kLongestLagSeconds = 12;
constexpr double kHighestHz = 2000;  // the comb looks this far: the more periods, the finer
// A comb peak less sharp than this is no more than noise or speech give.
constexpr double kSteadyClarity = 0.06;
// The faster octave is taken when it is nearly as periodic; counted as a second reading when
// it is clearly periodic too.
constexpr double kTakeFaster = 0.8;
constexpr double kSayFaster = 0.6;

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

// In-place radix-2 FFT; n a power of two.
void Fft(std::vector<std::complex<float>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2 * std::numbers::pi / double(len);
    const std::complex<float> step(float(std::cos(angle)), float(std::sin(angle)));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<float> w(1, 0);
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<float> u = a[i + k];
        const std::complex<float> v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Spectral flux of log-compressed magnitudes, one value per hop: where new sound starts.
std::vector<double> OnsetStrength(const std::vector<float>& mono, int sampleRate, std::size_t hop,
                                  const std::atomic<bool>* cancel) {
  std::size_t frame = 1;
  while (double(frame) < sampleRate * 0.023) frame <<= 1;  // about 23 ms
  std::vector<float> window(frame);
  for (std::size_t i = 0; i < frame; ++i) {
    window[i] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(frame)));
  }
  // Up to 2 kHz: the kick, the snare's body, the bass and most voices; above it the hi-hat's
  // eighths would outweigh the beat.
  const std::size_t bins = std::min(frame / 2, std::size_t(kHighestHz * double(frame) / sampleRate));
  std::vector<float> previous(bins, 0), current(bins);
  std::vector<std::complex<float>> buffer(frame);
  std::vector<double> flux;
  if (mono.size() < frame) return flux;
  flux.reserve((mono.size() - frame) / hop + 1);
  for (std::size_t start = 0; start + frame <= mono.size(); start += hop) {
    if ((flux.size() & 255) == 0 && Cancelled(cancel)) return {};
    for (std::size_t i = 0; i < frame; ++i) buffer[i] = {mono[start + i] * window[i], 0};
    Fft(buffer);
    double sum = 0;
    for (std::size_t b = 1; b < bins; ++b) {
      current[b] = std::log1p(100.0f * std::abs(buffer[b]));
      sum += std::max(0.0f, current[b] - previous[b]);
    }
    std::swap(previous, current);
    flux.push_back(flux.empty() ? 0 : sum);
  }
  return flux;
}

// The envelope less its local mean (half a second either side), rectified: the onsets stand out
// from a level that changes with the loudness of the music.
void RemoveLocalMean(std::vector<double>& envelope, double framesPerSecond) {
  const std::size_t half = std::size_t(framesPerSecond * 0.5);
  std::vector<double> prefix(envelope.size() + 1, 0);
  for (std::size_t i = 0; i < envelope.size(); ++i) prefix[i + 1] = prefix[i] + envelope[i];
  std::vector<double> out(envelope.size());
  for (std::size_t i = 0; i < envelope.size(); ++i) {
    const std::size_t lo = i > half ? i - half : 0;
    const std::size_t hi = std::min(envelope.size(), i + half + 1);
    out[i] = std::max(0.0, envelope[i] - (prefix[hi] - prefix[lo]) / double(hi - lo));
  }
  envelope = std::move(out);
}

// Normalised autocorrelation of the envelope without its mean: 1 at lag 0.
std::vector<double> Autocorrelation(std::vector<double> x, std::size_t maxLag, const std::atomic<bool>* cancel) {
  const double mean = std::accumulate(x.begin(), x.end(), 0.0) / double(x.size());
  for (double& v : x) v -= mean;
  std::vector<double> acf(maxLag + 1, 0);
  for (std::size_t lag = 0; lag <= maxLag && lag < x.size(); ++lag) {
    if ((lag & 63) == 0 && Cancelled(cancel)) return {};
    double sum = 0;
    for (std::size_t i = 0; i + lag < x.size(); ++i) sum += x[i] * x[i + lag];
    // Per overlapping pair, so that long lags are not weighed down by their shorter overlap.
    acf[lag] = sum / double(x.size() - lag);
  }
  if (acf[0] <= 0) return {};
  const double zero = acf[0];
  for (double& v : acf) v /= zero;
  return acf;
}

double At(const std::vector<double>& acf, double lag) {
  const auto i = std::size_t(lag);
  if (i + 1 >= acf.size()) return 0;
  const double f = lag - double(i);
  return acf[i] * (1 - f) + acf[i + 1] * f;
}

// The mean of the autocorrelation at every multiple of the beat period that fits: high only
// where each multiple is a peak, and the more multiples, the sharper in tempo.
double CombScore(const std::vector<double>& acf, double framesPerSecond, double bpm) {
  const double period = 60.0 * framesPerSecond / bpm;
  double sum = 0;
  int count = 0;
  for (double lag = period; lag + 1 < double(acf.size()); lag += period) {
    // The highest point within a frame: the onset envelope's peaks are a frame or two wide.
    sum += std::max({At(acf, lag - 0.5), At(acf, lag), At(acf, lag + 0.5)});
    ++count;
  }
  return count ? sum / count : 0;
}

struct Peak {
  double Bpm = 0;
  double Score = 0;
};

// The best score within 3 % of a tempo, found on the fine grid.
Peak BestNear(const std::vector<double>& scores, double bpm) {
  Peak best;
  const auto index = [](double b) { return std::lround((b - kMinBpm) / kBpmStep); };
  const long lo = std::max(0L, index(bpm * 0.97));
  const long hi = std::min(long(scores.size()) - 1, index(bpm * 1.03));
  for (long i = lo; i <= hi; ++i) {
    if (scores[std::size_t(i)] > best.Score) best = {kMinBpm + double(i) * kBpmStep, scores[std::size_t(i)]};
  }
  return best;
}

// The comb's score of every tempo of the grid, for an envelope; empty when cancelled.
std::vector<double> TempoScores(std::vector<double> envelope, double fps, const std::atomic<bool>* cancel) {
  const auto maxLag = std::min(envelope.size() / 2, std::size_t(kLongestLagSeconds * fps));
  const std::vector<double> acf = Autocorrelation(std::move(envelope), maxLag, cancel);
  if (acf.empty()) return {};
  std::vector<double> scores(std::size_t(std::lround((kMaxBpm - kMinBpm) / kBpmStep)) + 1);
  for (std::size_t i = 0; i < scores.size(); ++i) scores[i] = CombScore(acf, fps, kMinBpm + double(i) * kBpmStep);
  return scores;
}

Peak Top(const std::vector<double>& scores) {
  const auto best = std::max_element(scores.begin(), scores.end());
  return {kMinBpm + double(best - scores.begin()) * kBpmStep, *best};
}

// How far a peak stands above the tempi 6 to 10 % beside it: a steady beat loses its comb there,
// the smooth periodicity of speech or noise does not.
double Sharpness(const std::vector<double>& scores, const Peak& peak) {
  double sum = 0;
  int n = 0;
  for (double f : {0.9, 0.92, 0.94, 1.06, 1.08, 1.1}) {
    const double b = peak.Bpm * f;
    if (b < kMinBpm || b > kMaxBpm) continue;
    sum += scores[std::size_t(std::lround((b - kMinBpm) / kBpmStep))];
    ++n;
  }
  return peak.Score - (n ? sum / n : 0.0);
}

// Whether two tempi count the same beat, one perhaps every second, third or fourth of the other.
bool SameBeat(double a, double b) {
  for (int m = 1; m <= 4; ++m) {
    for (int n = 1; n <= 4; ++n) {
      if (std::abs(a * m / n - b) <= 0.01 * b) return true;
    }
  }
  return false;
}

}  // namespace

BpmEstimate EstimateBpm(const std::vector<float>& mono, int sampleRate, const std::atomic<bool>* cancel) {
  BpmEstimate result;
  if (sampleRate < 8000 || sampleRate > 192000) return result;
  const auto hop = std::size_t(std::lround(sampleRate / kEnvelopeRate));
  const double fps = double(sampleRate) / double(hop);
  std::vector<double> envelope = OnsetStrength(mono, sampleRate, hop, cancel);
  // Less than eight slowest beats tells nothing.
  if (double(envelope.size()) < 8 * 60 / kMinBpm * fps) return result;
  RemoveLocalMean(envelope, fps);
  const std::vector<double> scores = TempoScores(envelope, fps, cancel);
  if (scores.empty()) return result;
  Peak chosen = Top(scores);
  if (Sharpness(scores, chosen) < kSteadyClarity) return result;
  // Steady means the same beat in either half.
  const auto middle = envelope.begin() + std::ptrdiff_t(envelope.size() / 2);
  for (std::vector<double> half : {std::vector<double>(envelope.begin(), middle), std::vector<double>(middle, envelope.end())}) {
    const std::vector<double> halfScores = TempoScores(std::move(half), fps, cancel);
    if (halfScores.empty() || !SameBeat(Top(halfScores).Bpm, chosen.Bpm)) return result;
  }
  // A slower tempo whose beat is every second, third or fourth one scores as high (each of its
  // periods is one of the beat's too): take the fastest multiple nearly as periodic.
  const Peak top = chosen;
  for (int multiple = 2; top.Bpm * multiple <= kMaxBpm * 1.03; ++multiple) {
    const Peak faster = BestNear(scores, top.Bpm * multiple);
    if (faster.Score >= kTakeFaster * top.Score) chosen = faster;
  }
  result.Bpm = chosen.Bpm;
  result.Clarity = std::min(1.0, chosen.Score);
  if (chosen.Bpm * 2 <= kMaxBpm * 1.03) {
    const Peak faster = BestNear(scores, chosen.Bpm * 2);
    if (faster.Score >= kSayFaster * chosen.Score) result.DoubleBpm = faster.Bpm;
  }
  return result;
}

double HeardFactor(double tempoPercent, double ratePercent) {
  return (1 + tempoPercent / 100) * std::max(0.05, 1 + ratePercent / 100);
}

}  // namespace vt::core
