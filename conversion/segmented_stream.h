#pragma once
// A long file stretched in pieces on the run's workers and joined back into one stream. The
// pieces are cut where the file is quietest near every period (SegmentPlanSettings), each is
// decoded from a margin before its start, stretched with a margin on both sides, and joined
// to the next with a short crossfade where the two line up best. The joined stream has the
// length one pass would give, and the same samples whatever the number of workers. Delivers
// what the tempo stream would: the file's channels at its own rate, 16-bit. One owner thread
// (the item's); the pieces run on the pool's workers, or on the owner without a pool.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "audio/pcm_source.h"
#include "audio/stretch_parameters.h"
#include "audio/tempo_stream.h"
#include "conversion/segment_plan.h"
#include "conversion/task_pool.h"
#include "core/front_end.h"

namespace vt::conversion {

// Files at least this long are cut into pieces when the run has more than one worker: from
// about a minute on the pieces pay with workers to spare (bench/long_file_bench.sh); songs of
// two minutes and more then also keep every worker busy at the end of a list.
inline constexpr double kSegmentFromSeconds = 120;
// The period of the cuts and how far either side of it the quietest place is looked for.
inline constexpr double kSegmentPeriodSeconds = 30;
inline constexpr double kSegmentSearchSeconds = 4;

// The cutting of an item whose tempo stream is given (parameters set): nullopt when it is
// converted in one pass: unchanged speed (nothing to stretch), a speed too extreme for the
// margins, a file shorter than kSegmentFromSeconds, or no pool to share the work. The
// environment variable VT_SEGMENT_SECONDS (a period in seconds) forces cutting for tests and
// measurements, with or without a pool; VT_SEGMENT_SEARCH_SECONDS then sets the search reach
// (0 = cut exactly at every period, on whatever is playing there).
[[nodiscard]] std::optional<SegmentPlanSettings> SegmentingFor(audio::TempoStream& tempo, const TaskPool* pool);

// Whether an item of that many seconds may be cut (SegmentingFor decides once it is open): a
// run of one item shares its workers only then.
[[nodiscard]] bool MaySegment(double seconds);

class SegmentedStream final : public audio::PcmSource {
 public:
  // Over the file at path, stretched with the parameters of tempo (which is left as it is).
  // Plans the cuts (their searches on the pool) and starts the first pieces. Null when the
  // file cannot be read again for them: the caller converts in one pass.
  [[nodiscard]] static std::unique_ptr<SegmentedStream> Create(const QString& path, audio::TempoStream& tempo,
                                                               const SegmentPlanSettings& plan, TaskPool* pool,
                                                               const core::ContinueFlag& flag);
  ~SegmentedStream() override;
  SegmentedStream(const SegmentedStream&) = delete;
  SegmentedStream& operator=(const SegmentedStream&) = delete;

  [[nodiscard]] int SampleRate() const override;
  [[nodiscard]] int Channels() const override;
  std::size_t Read(std::int16_t* dst, std::size_t maxSamples) override;
  [[nodiscard]] bool Active() const override;

  // As the tempo stream's: about 20 ms and its peaks; a hook on every delivered block; the
  // file's position and length; Seek(0) starts a second pass with the same samples (no other
  // position is supported).
  std::optional<audio::LevelReading> ReadLevel();
  void SetProcessHook(std::function<void(std::int16_t* samples, std::size_t count)> hook);
  [[nodiscard]] double PositionSeconds() const;
  [[nodiscard]] double LengthSeconds() const;
  bool Seek(double seconds);

  // A piece could not be read (or the run was cancelled): the stream ended early.
  [[nodiscard]] bool Failed() const;
  [[nodiscard]] std::size_t PieceCount() const;

 private:
  struct Impl;
  explicit SegmentedStream(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace vt::conversion
