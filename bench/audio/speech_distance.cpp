// The mel-cepstral distortion (MCD, Kubichek 1993; in dB, lower is closer) between a reference
// recording and a test recording of the same words, after aligning them by dynamic time
// warping: 25 ms Hann frames every 10 ms, 40 mel bands up to 8 kHz, cepstra 1 to 12 (the
// energy term c0 left out, so that a level difference does not count). Frames where both
// sides are silent do not count either.
//   speech_distance REFERENCE TEST     prints the MCD in dB
// Prints a figure and asserts nothing.

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "audio/decoding_stream.h"

using vt::audio::DecodingStream;

namespace {

constexpr int kBands = 40;
constexpr int kCepstra = 12;
constexpr int kFft = 1024;

struct Frames {
  std::vector<std::vector<double>> Cepstra;
  std::vector<double> Energy;  // dB
};

std::vector<float> ReadMono(const QString& path, int& rate) {
  auto opened = DecodingStream::Open(path);
  if (!opened.Ok()) return {};
  rate = opened.Value()->SampleRate();
  const auto channels = std::size_t(opened.Value()->Channels());
  std::vector<float> mono;
  std::vector<float> block(8192 * channels);
  for (std::size_t got; (got = opened.Value()->ReadFloat(block.data(), block.size())) > 0;) {
    for (std::size_t i = 0; i + channels <= got; i += channels) {
      float sum = 0;
      for (std::size_t c = 0; c < channels; ++c) sum += block[i + c];
      mono.push_back(sum / float(channels));
    }
  }
  return mono;
}

double Mel(double hz) { return 2595.0 * std::log10(1.0 + hz / 700.0); }

Frames Analyse(const std::vector<float>& x, int rate) {
  const auto length = std::size_t(0.025 * rate), hop = std::size_t(0.010 * rate);
  const std::size_t bins = kFft / 2 + 1;
  // Triangular mel filters over the power spectrum.
  std::vector<std::vector<double>> filters(kBands, std::vector<double>(bins, 0.0));
  const double top = Mel(std::min(8000.0, rate / 2.0));
  for (int b = 0; b < kBands; ++b) {
    const auto hz = [&](int k) { return 700.0 * (std::pow(10.0, top * k / (kBands + 1) / 2595.0) - 1.0); };
    const double lo = hz(b), mid = hz(b + 1), hi = hz(b + 2);
    for (std::size_t k = 0; k < bins; ++k) {
      const double f = double(k) * rate / kFft;
      if (f > lo && f < hi) filters[b][k] = f <= mid ? (f - lo) / (mid - lo) : (hi - f) / (hi - mid);
    }
  }
  std::vector<double> cosTable(kFft), sinTable(kFft), window(length);
  for (int n = 0; n < kFft; ++n) {
    cosTable[n] = std::cos(2 * std::numbers::pi * n / kFft);
    sinTable[n] = std::sin(2 * std::numbers::pi * n / kFft);
  }
  for (std::size_t n = 0; n < length; ++n) window[n] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (length - 1));
  Frames out;
  std::vector<double> frame(length), power(bins), logMel(kBands);
  for (std::size_t at = 0; at + length <= x.size(); at += hop) {
    double energy = 0;
    for (std::size_t n = 0; n < length; ++n) {
      frame[n] = x[at + n] * window[n];
      energy += frame[n] * frame[n];
    }
    for (std::size_t k = 0; k < bins; ++k) {
      double re = 0, im = 0;
      for (std::size_t n = 0; n < length; ++n) {
        const std::size_t i = (k * n) % kFft;
        re += frame[n] * cosTable[i];
        im -= frame[n] * sinTable[i];
      }
      power[k] = re * re + im * im;
    }
    for (int b = 0; b < kBands; ++b) {
      double sum = 1e-10;
      for (std::size_t k = 0; k < bins; ++k) sum += filters[b][k] * power[k];
      logMel[b] = 0.5 * std::log(sum);  // of the magnitude, as the measure is defined
    }
    std::vector<double> c(kCepstra);
    for (int q = 1; q <= kCepstra; ++q) {
      double sum = 0;
      for (int b = 0; b < kBands; ++b) sum += logMel[b] * std::cos(std::numbers::pi * q * (b + 0.5) / kBands);
      c[q - 1] = sum * std::sqrt(2.0 / kBands);
    }
    out.Cepstra.push_back(std::move(c));
    out.Energy.push_back(10 * std::log10(energy / double(length) + 1e-12));
  }
  return out;
}

double Distance(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (std::size_t q = 0; q < a.size(); ++q) sum += (a[q] - b[q]) * (a[q] - b[q]);
  return 10.0 / std::numbers::ln10 * std::sqrt(2.0 * sum);
}

// Mean distance along the cheapest monotonic path (steps right, down, diagonal), over the
// frames of the path where either side speaks (within 40 dB of its loudest frame).
double Mcd(const Frames& r, const Frames& t) {
  const std::size_t n = r.Cepstra.size(), m = t.Cepstra.size();
  if (n == 0 || m == 0) return NAN;
  std::vector<double> cost(n * m);
  std::vector<unsigned char> step(n * m);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < m; ++j) {
      const double d = Distance(r.Cepstra[i], t.Cepstra[j]);
      double best = 0;
      unsigned char from = 0;
      if (i > 0 || j > 0) {
        best = INFINITY;
        if (i > 0 && j > 0 && cost[(i - 1) * m + j - 1] < best) { best = cost[(i - 1) * m + j - 1]; from = 0; }
        if (i > 0 && cost[(i - 1) * m + j] < best) { best = cost[(i - 1) * m + j]; from = 1; }
        if (j > 0 && cost[i * m + j - 1] < best) { best = cost[i * m + j - 1]; from = 2; }
      }
      cost[i * m + j] = best + d;
      step[i * m + j] = from;
    }
  }
  const double rTop = *std::max_element(r.Energy.begin(), r.Energy.end());
  const double tTop = *std::max_element(t.Energy.begin(), t.Energy.end());
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = n - 1, j = m - 1;;) {
    if (r.Energy[i] > rTop - 40 || t.Energy[j] > tTop - 40) {
      sum += Distance(r.Cepstra[i], t.Cepstra[j]);
      ++count;
    }
    if (i == 0 && j == 0) break;
    const unsigned char from = step[i * m + j];
    if (from == 0) { --i; --j; } else if (from == 1) { --i; } else { --j; }
  }
  return count > 0 ? sum / double(count) : NAN;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: speech_distance REFERENCE TEST\n");
    return 2;
  }
  int refRate = 0, testRate = 0;
  const std::vector<float> ref = ReadMono(QString::fromLocal8Bit(argv[1]), refRate);
  const std::vector<float> test = ReadMono(QString::fromLocal8Bit(argv[2]), testRate);
  if (ref.empty() || test.empty()) {
    std::fprintf(stderr, "cannot read the files\n");
    return 1;
  }
  std::printf("%.3f\n", Mcd(Analyse(ref, refRate), Analyse(test, testRate)));
  return 0;
}
