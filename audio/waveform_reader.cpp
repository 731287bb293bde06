#include "audio/waveform_reader.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <thread>

#include "audio/decoding_stream.h"

namespace vt::audio {

namespace {

// Parts shorter than this are not worth a decoder of their own.
constexpr double kMinimumPartSeconds = 20;

bool Cancelled(const std::atomic<bool>* cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

core::Failure CancelledRead() { return {QStringLiteral("cancelled")}; }

// Decodes frames [first, end) of the stream (end < 0: to the end of the file) into columns.
// Returns the frame after the last one read.
std::int64_t ReadPart(DecodingStream& stream, std::int64_t first, std::int64_t end, std::int64_t totalFrames,
                      std::vector<core::PeakRange>& columns, const std::atomic<bool>* cancel) {
  const int channels = stream.Channels();
  std::int64_t frame = first;
  while (end < 0 || frame < end) {
    if (Cancelled(cancel)) break;
    const float* samples = nullptr;
    std::size_t count = stream.PeekFloat(&samples);
    if (count == 0) break;
    std::size_t frames = count / std::size_t(channels);
    if (end >= 0) frames = std::size_t(std::min<std::int64_t>(std::int64_t(frames), end - frame));
    core::AccumulatePeaks({samples, frames * std::size_t(channels)}, channels, frame, totalFrames, columns);
    stream.ConsumeFloat(frames * std::size_t(channels));
    frame += std::int64_t(frames);
  }
  return frame;
}

}  // namespace

core::Result<Waveform> ReadWaveform(const QString& path, std::size_t columns, int threadCount,
                                    const std::atomic<bool>* cancel) {
  if (columns == 0) return core::Failure{QStringLiteral("no columns")};
  auto opened = DecodingStream::Open(path);
  if (!opened) return opened.Error();
  DecodingStream& stream = *opened.Value();
  Waveform result;
  const int rate = stream.SampleRate();
  result.SampleRate = rate;
  const double length = stream.LengthSeconds();
  const std::int64_t totalFrames = std::llround(length * rate);
  if (threadCount <= 0) threadCount = int(std::max(1u, std::thread::hardware_concurrency()));
  const int parts = totalFrames <= 0 ? 1 : std::clamp(int(length / kMinimumPartSeconds), 1, threadCount);

  if (totalFrames <= 0) {
    // Length unknown: one pass into small fixed bins, spread over the columns at the end.
    constexpr std::int64_t kFramesPerBin = 256;
    const int channels = stream.Channels();
    std::vector<core::PeakRange> bins;
    std::int64_t frames = 0;
    for (;;) {
      if (Cancelled(cancel)) return CancelledRead();
      const float* samples = nullptr;
      const std::size_t count = stream.PeekFloat(&samples);
      if (count == 0) break;
      const std::size_t got = count / std::size_t(channels);
      for (std::size_t i = 0; i < got; ++i, ++frames) {
        if (frames % kFramesPerBin == 0) bins.emplace_back();
        for (int c = 0; c < channels; ++c) {
          const float v = samples[i * std::size_t(channels) + std::size_t(c)];
          bins.back().Min = std::min(bins.back().Min, v);
          bins.back().Max = std::max(bins.back().Max, v);
        }
      }
      stream.ConsumeFloat(got * std::size_t(channels));
    }
    result.Columns = core::ResamplePeaks(bins, columns);
    result.LengthSeconds = double(frames) / rate;
    return result;
  }

  std::vector<std::vector<core::PeakRange>> partColumns(static_cast<std::size_t>(parts),
                                                         std::vector<core::PeakRange>(columns));
  std::vector<std::int64_t> lastFrame(static_cast<std::size_t>(parts), 0);
  std::vector<QString> failures(static_cast<std::size_t>(parts));
  auto work = [&](int part, DecodingStream* own) {
    std::unique_ptr<DecodingStream> opened2;
    if (!own) {
      auto again = DecodingStream::Open(path);
      if (!again) {
        failures[std::size_t(part)] = again.Reason();
        return;
      }
      opened2 = std::move(again).Value();
      own = opened2.get();
    }
    const std::int64_t first = totalFrames * part / parts;
    // The last part reads on to the true end, whatever the header's length said.
    const std::int64_t end = part + 1 == parts ? -1 : totalFrames * (part + 1) / parts;
    if (first > 0 && !own->Seek(double(first) / rate)) {
      failures[std::size_t(part)] = QStringLiteral("cannot seek");
      return;
    }
    lastFrame[std::size_t(part)] = ReadPart(*own, first, end, totalFrames, partColumns[std::size_t(part)], cancel);
  };
  std::vector<std::thread> threads;
  for (int part = 1; part < parts; ++part) threads.emplace_back(work, part, nullptr);
  work(0, &stream);
  for (std::thread& t : threads) t.join();
  if (Cancelled(cancel)) return CancelledRead();
  for (const QString& failure : failures) {
    if (!failure.isEmpty()) return core::Failure{failure};
  }
  result.Columns = std::move(partColumns[0]);
  for (int part = 1; part < parts; ++part) core::MergePeaks(partColumns[std::size_t(part)], result.Columns);
  const std::int64_t decoded = lastFrame.back();
  if (decoded > 0 && decoded < totalFrames) {
    // Shorter than its header said (an MP3's encoder delay counted in, a cut file): the columns
    // past the end stayed empty; what was read is spread over the whole width instead.
    const std::size_t used = core::ColumnOfFrame(decoded - 1, totalFrames, columns) + 1;
    result.Columns = core::ResamplePeaks(std::span(result.Columns).first(used), columns);
  }
  result.LengthSeconds = double(decoded > 0 ? decoded : totalFrames) / rate;
  return result;
}

}  // namespace vt::audio
