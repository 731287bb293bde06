#include "conversion/segmented_stream.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "audio/decoding_stream.h"

namespace vt::conversion {
namespace {

// The loudness window of the quiet search and its step.
constexpr double kQuietWindowSeconds = 0.050;
constexpr double kQuietHopSeconds = 0.005;
// Pieces meet in a crossfade this long, the later one shifted by up to kAlignSeconds either way
// to where it runs in step with the earlier.
constexpr double kFadeSeconds = 0.020;
constexpr double kAlignSeconds = 0.005;
// How far the shifts may add up over all joins from the timeline the pieces share.
constexpr double kMaxDriftSeconds = 0.020;
// Each piece is read this much beyond its cuts (in the output's time at fast speeds), so that
// the stretcher has settled where it meets its neighbours and its drained end lies beyond.
constexpr double kMarginSeconds = 1.0;
constexpr double kMarginOutputSeconds = 0.25;
// Speeds beyond these are converted in one pass: the margins would outgrow the pieces.
constexpr double kMaxSpeed = 20;
// Samples delivered per step of the join.
constexpr std::int64_t kChunkFrames = 4096;

double Seconds(const char* name, double fallback) {
  bool ok = false;
  const double value = qEnvironmentVariable(name).toDouble(&ok);
  return ok && value >= 0 ? value : fallback;
}

// What a worker makes of one piece, or of one cut's search.
struct Piece {
  std::vector<std::int16_t> Samples;  // the stretched piece, interleaved
  std::int64_t EndFrame = 0;          // the file's frame at which its reading stopped
  bool Ready = false;
  bool Failed = false;
};

// Shared by the stream and the tasks working for it: a task that ends after the stream (a
// cancel) or after a restart finds its result unwanted here.
struct Board {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::vector<Piece> Pieces;
  int Generation = 0;
  std::atomic<bool> Abandoned{false};
};

struct PieceJob {
  QString Path;
  audio::StretchParameters Parameters;
  Segment Range;
  int Rate = 0;
  const core::ContinueFlag* Flag = nullptr;
};

// On a worker of the pool, or at once on this thread without one.
void Submit(TaskPool* pool, std::function<void()> task) {
  if (pool) {
    pool->PushPiece(std::move(task));
  } else {
    task();
  }
}

// Until entry index of the board is ready; meanwhile this thread does queued pieces of the run
// itself, so that a worker waiting for its pieces never leaves them queued behind it.
void WaitReady(Board& board, TaskPool* pool, std::size_t index) {
  while (pool) {
    {
      const std::lock_guard lock(board.Mutex);
      if (board.Pieces[index].Ready) return;
    }
    if (pool->RunPiece()) continue;
    std::unique_lock lock(board.Mutex);
    board.Changed.wait(lock, [&] { return board.Pieces[index].Ready; });
    return;
  }
}

bool Stopped(const PieceJob& job, const Board& board) { return board.Abandoned.load() || !job.Flag->load(); }

// The file opened afresh at the piece's first frame, ending at its last. Pieces open without
// a prescan: seeking goes by the file's timestamps, the same on every opening.
std::unique_ptr<audio::DecodingStream> OpenRange(const PieceJob& job) {
  auto opened = audio::DecodingStream::Open(job.Path);
  if (!opened.Ok()) return nullptr;
  if (job.Range.ReadFrom > 0 && !opened.Value()->Seek(double(job.Range.ReadFrom) / job.Rate)) return nullptr;
  opened.Value()->SetEnd(job.Range.ReadTo);
  return std::move(opened).Value();
}

Piece StretchPiece(const PieceJob& job, const Board& board) {
  Piece piece;
  piece.Ready = true;
  auto source = OpenRange(job);
  auto tempo = source ? audio::TempoStream::Create(std::move(source)) : nullptr;
  if (!tempo) {
    piece.Failed = true;
    return piece;
  }
  tempo->SetParameters(job.Parameters);
  const std::size_t block = std::size_t(kChunkFrames) * std::size_t(tempo->Channels());
  for (;;) {
    if (Stopped(job, board)) {
      piece.Failed = true;
      return piece;
    }
    const std::size_t base = piece.Samples.size();
    piece.Samples.resize(base + block);
    const std::size_t got = tempo->Read(piece.Samples.data() + base, block);
    piece.Samples.resize(base + got);
    if (got == 0) break;
  }
  piece.EndFrame = std::llround(tempo->Source().PositionSeconds() * job.Rate);
  return piece;
}

// The cuts of the search spans [first, last) on one opening of the file (opening costs more
// than reading a span); nullopt for a span where nothing could be read.
std::vector<std::optional<std::int64_t>> SearchCuts(const QString& path, int rate, const std::vector<SearchSpan>& spans,
                                                    std::size_t first, std::size_t last,
                                                    const SegmentPlanSettings& plan) {
  std::vector<std::optional<std::int64_t>> cuts(last - first);
  auto opened = audio::DecodingStream::Open(path);
  if (!opened.Ok()) return cuts;
  audio::DecodingStream& source = *opened.Value();
  const std::size_t channels = std::size_t(source.Channels());
  std::vector<float> samples;
  for (std::size_t i = first; i < last; ++i) {
    const SearchSpan& span = spans[i];
    if (!source.Seek(double(span.Begin) / rate)) break;
    samples.resize(std::size_t(span.End - span.Begin) * channels);
    const std::size_t got = source.ReadFloat(samples.data(), samples.size());
    if (got == 0) break;
    cuts[i - first] = QuietestCut(span, samples.data(), got / channels, int(channels), plan);
  }
  return cuts;
}

}  // namespace

bool MaySegment(double seconds) {
  return seconds >= kSegmentFromSeconds || qEnvironmentVariableIsSet("VT_SEGMENT_SECONDS");
}

std::optional<SegmentPlanSettings> SegmentingFor(audio::TempoStream& tempo, const TaskPool* pool) {
  if (tempo.Untouched()) return std::nullopt;
  const double speed = tempo.InputPerOutput();
  if (!(speed > 1 / kMaxSpeed && speed < kMaxSpeed)) return std::nullopt;
  const double rate = tempo.SampleRate();
  const bool forced = qEnvironmentVariableIsSet("VT_SEGMENT_SECONDS");
  const double period = forced ? Seconds("VT_SEGMENT_SECONDS", kSegmentPeriodSeconds) : kSegmentPeriodSeconds;
  const double search = forced ? Seconds("VT_SEGMENT_SEARCH_SECONDS", kSegmentSearchSeconds) : kSegmentSearchSeconds;
  if (!forced && (pool == nullptr || pool->MaxWorkers() < 2 || tempo.LengthSeconds() < kSegmentFromSeconds)) {
    return std::nullopt;
  }
  SegmentPlanSettings plan;
  plan.PeriodFrames = std::int64_t(period * rate);
  plan.SearchFrames = std::int64_t(search * rate);
  plan.WindowFrames = std::max<std::int64_t>(1, std::lround(kQuietWindowSeconds * rate));
  plan.HopFrames = std::max<std::int64_t>(1, std::lround(kQuietHopSeconds * rate));
  // The pieces must be long enough to hold their margins and the join.
  if (plan.PeriodFrames < std::int64_t(rate * std::max(kMarginSeconds, kMarginOutputSeconds * speed))) {
    return std::nullopt;
  }
  return plan;
}

struct SegmentedStream::Impl {
  QString Path;
  audio::StretchParameters Parameters;
  int Rate = 0;
  std::size_t ChannelCount = 0;
  double Speed = 1;  // input frames per output frame
  double Length = 0;
  std::int64_t LengthFrames = 0;
  TaskPool* Pool = nullptr;
  const core::ContinueFlag* Flag = nullptr;
  std::shared_ptr<Board> Shared = std::make_shared<Board>();

  std::vector<Segment> Segments;
  std::vector<std::int64_t> Offset;  // the output frame of each piece's first frame
  std::vector<std::int64_t> Joint;   // the output frame of each cut (the piece's start); [0] = 0
  std::int64_t Total = -1;           // the output's length, once the last piece is there
  std::int64_t Fade = 0;
  int Align = 0;
  int MaxDrift = 0;
  std::size_t Window = 1;  // pieces asked for ahead of the one being joined

  // The join's progress.
  std::size_t Current = 0;
  std::size_t Next = 0;  // pieces asked for so far
  int Shift = 0;         // of the current piece against the shared timeline
  std::int64_t Position = 0;
  bool Done = false;
  bool Broken = false;
  std::vector<std::int16_t> Out;
  std::size_t OutPos = 0;
  std::function<void(std::int16_t*, std::size_t)> Hook;
  std::vector<std::int16_t> Level;

  PieceJob JobFor(const Segment& range) const { return {Path, Parameters, range, Rate, Flag}; }
  void Ask(std::size_t index);
  void AskAhead();
  Piece& Wait(std::size_t index);
  void Restart();
  bool Produce();
  void Join(const Piece& earlier, const Piece& later, std::size_t laterIndex);
  // Appends n frames of the piece from frame on to Out, silence where the piece has none.
  void CopyFrames(const Piece& piece, std::int64_t frame, std::int64_t n) {
    const std::size_t base = Out.size();
    Out.resize(base + std::size_t(n) * ChannelCount, 0);
    const std::int64_t from = std::max<std::int64_t>(frame, 0);
    const std::int64_t to = std::min(frame + n, Frames(piece));
    if (to > from) {
      std::copy_n(piece.Samples.data() + std::size_t(from) * ChannelCount, std::size_t(to - from) * ChannelCount,
                  Out.data() + base + std::size_t(from - frame) * ChannelCount);
    }
  }
  [[nodiscard]] std::int64_t Frames(const Piece& piece) const {
    return std::int64_t(piece.Samples.size() / ChannelCount);
  }
  [[nodiscard]] std::int64_t ExpectedTotal() const { return Total >= 0 ? Total : OutputFrameOf(LengthFrames, Speed); }
};

void SegmentedStream::Impl::Ask(std::size_t index) {
  const std::shared_ptr<Board> board = Shared;
  const int generation = board->Generation;
  auto task = [board, generation, index, job = JobFor(Segments[index])] {
    Piece piece = StretchPiece(job, *board);
    {
      const std::lock_guard lock(board->Mutex);
      if (generation != board->Generation) return;
      board->Pieces[index] = std::move(piece);
    }
    board->Changed.notify_all();
  };
  Submit(Pool, std::move(task));
}

void SegmentedStream::Impl::AskAhead() {
  while (Next < Segments.size() && Next < Current + Window) Ask(Next++);
}

// The piece, once there; while it is not, this thread does queued pieces of the run itself.
Piece& SegmentedStream::Impl::Wait(std::size_t index) {
  Board& board = *Shared;
  // Without a pool a piece is made when it is asked for: the next one at the join.
  while (Next <= index && Next < Segments.size()) Ask(Next++);
  WaitReady(board, Pool, index);
  const std::lock_guard lock(board.Mutex);
  return board.Pieces[index];
}

void SegmentedStream::Impl::Restart() {
  // From the start with nothing read yet (an analysis' first rewind): the pieces asked for are
  // the ones a restart would ask for again.
  if (Current == 0 && Position == 0 && Out.empty() && !Done && !Broken) return;
  {
    const std::lock_guard lock(Shared->Mutex);
    ++Shared->Generation;
    for (Piece& piece : Shared->Pieces) piece = Piece{};
  }
  Current = 0;
  Next = 0;
  Shift = 0;
  Position = 0;
  Done = false;
  Broken = false;
  Out.clear();
  OutPos = 0;
  AskAhead();
}

// Lays the start of the later piece over the end of the earlier one at the cut: the crossfade
// is centred on the cut's output frame, the later piece shifted to where it agrees best.
void SegmentedStream::Impl::Join(const Piece& earlier, const Piece& later, std::size_t laterIndex) {
  const std::int64_t from = Position;
  const std::int64_t a0 = from - Offset[Current] + Shift;
  // The later piece is looked for around the earlier one's shift: the stretcher's delay from a
  // piece's start is not the same at the file's start, and each join keeps what the earlier found.
  const std::int64_t b0 = from - Offset[laterIndex] + Shift - Align;
  // Both stretches go through Out's end, which the fade then takes over.
  const std::size_t start = Out.size();
  CopyFrames(earlier, a0, Fade);
  CopyFrames(later, b0, Fade + 2 * Align);
  const std::vector<std::int16_t> a(Out.begin() + std::ptrdiff_t(start), Out.begin() + std::ptrdiff_t(start + std::size_t(Fade) * ChannelCount));
  const std::vector<std::int16_t> b(Out.begin() + std::ptrdiff_t(start + std::size_t(Fade) * ChannelCount), Out.end());
  Out.resize(start);
  // The shifts add up over the joins, within a bound that the margins hold.
  const int lowest = std::max(-Align, -MaxDrift - Shift);
  int highest = std::min(Align, MaxDrift - Shift);
  // The last piece must still reach the output's end after its shift.
  if (laterIndex + 1 == Segments.size()) {
    highest = int(std::clamp<std::int64_t>(Frames(later) - (Total - Offset[laterIndex]) - Shift, lowest, highest));
  }
  const Alignment aligned = BestAlignment(a.data(), b.data(), std::size_t(Fade), int(ChannelCount), Align, lowest, highest);
  const std::size_t base = Out.size();
  Out.resize(base + std::size_t(Fade) * ChannelCount);
  for (std::int64_t f = 0; f < Fade; ++f) {
    const FadeGains gains = CrossfadeGains(std::size_t(f), std::size_t(Fade), aligned.Likeness);
    for (std::size_t c = 0; c < ChannelCount; ++c) {
      const double mixed = gains.Out * a[std::size_t(f) * ChannelCount + c] +
                           gains.In * b[std::size_t(f + Align + aligned.Shift) * ChannelCount + c];
      Out[base + std::size_t(f) * ChannelCount + c] = std::int16_t(std::clamp(std::lround(mixed), -32768L, 32767L));
    }
  }
  Position += Fade;
  Shift += aligned.Shift;
}

// Appends the next stretch of the joined output to Out; false at its end.
bool SegmentedStream::Impl::Produce() {
  if (Done) return false;
  const Piece& piece = Wait(Current);
  const bool last = Current + 1 == Segments.size();
  if (piece.Failed) {
    Broken = true;
    Done = true;
    return false;
  }
  if (last && Total < 0) Total = std::max(Position, OutputFrameOf(piece.EndFrame, Speed));
  const std::int64_t until = last ? Total : Joint[Current + 1] - Fade / 2;
  if (Position < until) {
    const std::int64_t n = std::min(kChunkFrames, until - Position);
    const std::int64_t local = Position - Offset[Current] + Shift;
    CopyFrames(piece, local, n);
    Position += n;
    return true;
  }
  if (last) {
    Done = true;
    return false;
  }
  const Piece& later = Wait(Current + 1);
  if (later.Failed) {
    Broken = true;
    Done = true;
    return false;
  }
  if (Current + 2 == Segments.size() && Total < 0) Total = OutputFrameOf(later.EndFrame, Speed);
  Join(piece, later, Current + 1);
  {
    // The earlier piece is done with: its memory goes before the next is asked for.
    const std::lock_guard lock(Shared->Mutex);
    Shared->Pieces[Current].Samples = {};
  }
  ++Current;
  AskAhead();
  return true;
}

SegmentedStream::SegmentedStream(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

SegmentedStream::~SegmentedStream() { m_impl->Shared->Abandoned.store(true); }

std::unique_ptr<SegmentedStream> SegmentedStream::Create(const QString& path, audio::TempoStream& tempo,
                                                         const SegmentPlanSettings& plan, TaskPool* pool,
                                                         const core::ContinueFlag& flag) {
  auto d = std::make_unique<Impl>();
  d->Path = path;
  d->Parameters = tempo.Parameters();
  d->Rate = tempo.SampleRate();
  d->ChannelCount = std::size_t(tempo.Channels());
  d->Speed = tempo.InputPerOutput();
  d->Length = tempo.LengthSeconds();
  d->LengthFrames = std::llround(d->Length * d->Rate);
  d->Pool = pool;
  d->Flag = &flag;
  d->Fade = std::max<std::int64_t>(2, std::lround(kFadeSeconds * d->Rate));
  d->Align = int(std::lround(kAlignSeconds * d->Rate));
  d->MaxDrift = int(std::lround(kMaxDriftSeconds * d->Rate));
  d->Window = pool ? std::size_t(pool->MaxWorkers()) + 2 : 1;
  // A run of fewer items than workers has started only one worker per item.
  if (pool) pool->GrowToMax();

  // The searches, a few cuts each, all at once.
  constexpr std::size_t kCutsPerSearch = 8;
  const std::vector<SearchSpan> spans = CutSearchSpans(d->LengthFrames, plan);
  std::vector<std::optional<std::int64_t>> found(spans.size());
  {
    auto board = std::make_shared<Board>();
    board->Pieces.resize((spans.size() + kCutsPerSearch - 1) / kCutsPerSearch);
    std::vector<std::optional<std::int64_t>>* results = &found;
    for (std::size_t group = 0; group < board->Pieces.size(); ++group) {
      auto task = [board, results, group, &spans, &plan, path, rate = d->Rate] {
        const std::size_t first = group * kCutsPerSearch;
        const std::size_t last = std::min(spans.size(), first + kCutsPerSearch);
        const auto cuts = SearchCuts(path, rate, spans, first, last, plan);
        {
          const std::lock_guard lock(board->Mutex);
          std::copy(cuts.begin(), cuts.end(), results->begin() + std::ptrdiff_t(first));
          board->Pieces[group].Ready = true;
        }
        board->Changed.notify_all();
      };
      Submit(pool, std::move(task));
    }
    // Every search refers to spans, plan and found: all have ended before they go.
    for (std::size_t group = 0; group < board->Pieces.size(); ++group) WaitReady(*board, pool, group);
  }
  std::vector<std::int64_t> cuts;
  for (const auto& cut : found) {
    if (!cut) break;  // the file ends before this search: no cut there or after
    cuts.push_back(*cut);
  }
  if (!flag.load()) return nullptr;

  const double margin = d->Rate * std::max(kMarginSeconds, kMarginOutputSeconds * d->Speed);
  d->Segments = SegmentsBetween(cuts, std::int64_t(std::ceil(margin)));
  d->Offset.reserve(d->Segments.size());
  d->Joint.reserve(d->Segments.size());
  for (const Segment& s : d->Segments) {
    d->Offset.push_back(OutputFrameOf(s.ReadFrom, d->Speed));
    d->Joint.push_back(OutputFrameOf(s.Start, d->Speed));
  }
  d->Shared->Pieces.resize(d->Segments.size());
  auto stream = std::unique_ptr<SegmentedStream>(new SegmentedStream(std::move(d)));
  stream->m_impl->AskAhead();
  return stream;
}

int SegmentedStream::SampleRate() const { return m_impl->Rate; }
int SegmentedStream::Channels() const { return int(m_impl->ChannelCount); }
bool SegmentedStream::Active() const { return m_impl->OutPos < m_impl->Out.size() || !m_impl->Done; }
bool SegmentedStream::Failed() const { return m_impl->Broken; }
std::size_t SegmentedStream::PieceCount() const { return m_impl->Segments.size(); }
double SegmentedStream::LengthSeconds() const { return m_impl->Length; }

double SegmentedStream::PositionSeconds() const {
  const Impl& d = *m_impl;
  const std::int64_t total = d.ExpectedTotal();
  const double delivered = double(d.Position) - double(d.Out.size() - d.OutPos) / double(d.ChannelCount);
  return total > 0 ? std::clamp(delivered / double(total), 0.0, 1.0) * d.Length : 0.0;
}

std::size_t SegmentedStream::Read(std::int16_t* dst, std::size_t maxSamples) {
  Impl& d = *m_impl;
  maxSamples -= maxSamples % d.ChannelCount;
  std::size_t written = 0;
  while (written < maxSamples) {
    if (d.OutPos == d.Out.size()) {
      d.Out.clear();
      d.OutPos = 0;
      if (!d.Produce()) break;
    }
    const std::size_t n = std::min(maxSamples - written, d.Out.size() - d.OutPos);
    std::copy_n(d.Out.data() + d.OutPos, n, dst + written);
    d.OutPos += n;
    written += n;
  }
  if (written > 0 && d.Hook) d.Hook(dst, written);
  return written;
}

std::optional<audio::LevelReading> SegmentedStream::ReadLevel() {
  Impl& d = *m_impl;
  d.Level.resize(audio::LevelBlockSamples(d.Rate, d.ChannelCount));
  const std::size_t got = Read(d.Level.data(), d.Level.size());
  if (got == 0) return std::nullopt;
  return audio::LevelOf(d.Level.data(), got, d.ChannelCount);
}

void SegmentedStream::SetProcessHook(std::function<void(std::int16_t*, std::size_t)> hook) {
  m_impl->Hook = std::move(hook);
}

bool SegmentedStream::Seek(double seconds) {
  if (seconds != 0) return false;
  m_impl->Restart();
  return true;
}

}  // namespace vt::conversion
