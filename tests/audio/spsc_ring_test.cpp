// The ring between the playback worker and the device callback: its size, full and empty,
// copies that wrap around its end, skipping ahead, and one writer and one reader on threads of
// their own that keep every sample in order.
#include "audio/spsc_ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <thread>
#include <vector>

#include "tests/support/test_label.h"

namespace vt::audio {
namespace {

struct CapacityCase {
  const char* label;
  std::size_t asked;
  std::size_t capacity;
};

class SpscRingCapacityTest : public testing::TestWithParam<CapacityCase> {};

TEST_P(SpscRingCapacityTest, RoundsUpToAPowerOfTwoAndStartsEmpty) {
  SpscRing<std::int16_t> ring(GetParam().asked);
  EXPECT_EQ(ring.Capacity(), GetParam().capacity);
  EXPECT_EQ(ring.Free(), GetParam().capacity);
  EXPECT_EQ(ring.ReadIndex(), 0u);
  EXPECT_EQ(ring.WriteIndex(), 0u);
  std::int16_t sample = 0;
  EXPECT_EQ(ring.Read(&sample, 1), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpscRingCapacityTest,
                         testing::Values(CapacityCase{"Zero", 0, 1}, CapacityCase{"One", 1, 1},
                                         CapacityCase{"Three", 3, 4}, CapacityCase{"PowerOfTwo", 1024, 1024},
                                         CapacityCase{"JustPast", 1025, 2048}),
                         vt::test::LabelOf());

// Numbers from first on, so that a sample out of place shows by its value.
std::vector<std::uint32_t> Count(std::uint32_t first, std::size_t n) {
  std::vector<std::uint32_t> out(n);
  std::iota(out.begin(), out.end(), first);
  return out;
}

struct WrapCase {
  const char* label;
  std::size_t capacity;
  std::size_t lead;   // written and read first, so that the copies below start at this offset
  std::size_t write;  // then written at once (more than fits: the rest is refused)
  std::size_t read;   // then read in pieces of this size until empty
};

class SpscRingWrapTest : public testing::TestWithParam<WrapCase> {};

// One thread: a write that reaches past the end of the buffer goes on at its start, a full ring
// takes nothing more, and the reads give back exactly what fitted, in order, then nothing.
TEST_P(SpscRingWrapTest, KeepsOrderAcrossTheEndAndStopsWhenFullOrEmpty) {
  const WrapCase& c = GetParam();
  SpscRing<std::uint32_t> ring(c.capacity);
  if (c.lead > 0) {
    const std::vector<std::uint32_t> lead = Count(1, c.lead);
    ASSERT_EQ(ring.Write(lead.data(), lead.size()), lead.size());
    std::vector<std::uint32_t> sink(c.lead);
    ASSERT_EQ(ring.Read(sink.data(), sink.size()), lead.size());
    ASSERT_EQ(sink, lead);
  }

  const std::vector<std::uint32_t> data = Count(1000, c.write);
  const std::size_t fits = std::min(c.write, c.capacity);
  EXPECT_EQ(ring.Write(data.data(), data.size()), fits);
  EXPECT_EQ(ring.Free(), c.capacity - fits);
  EXPECT_EQ(ring.WriteIndex(), c.lead + fits);
  if (fits == c.capacity) {
    const std::uint32_t more = 7;
    EXPECT_EQ(ring.Write(&more, 1), 0u) << "a full ring took a sample";
  }

  std::vector<std::uint32_t> got;
  std::vector<std::uint32_t> piece(c.read, 0xDEADBEEF);
  while (const std::size_t n = ring.Read(piece.data(), piece.size())) {
    got.insert(got.end(), piece.begin(), piece.begin() + std::ptrdiff_t(n));
  }
  EXPECT_EQ(got, std::vector<std::uint32_t>(data.begin(), data.begin() + std::ptrdiff_t(fits)));
  EXPECT_EQ(ring.ReadIndex(), c.lead + fits);
  EXPECT_EQ(ring.Free(), c.capacity);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpscRingWrapTest,
    testing::Values(WrapCase{"NoWrap", 16, 0, 10, 3}, WrapCase{"WrapsInTheMiddle", 16, 11, 9, 4},
                    WrapCase{"FillsFromAnOffset", 16, 13, 16, 5}, WrapCase{"MoreThanFits", 16, 5, 40, 16},
                    WrapCase{"EndsExactlyAtTheEnd", 16, 6, 10, 1}, WrapCase{"ReadsLargerThanTheRing", 8, 3, 8, 64}),
    vt::test::LabelOf());

struct SkipCase {
  const char* label;
  std::uint64_t written;
  std::uint64_t readFirst;
  std::uint64_t skipTo;
  std::uint64_t readIndex;  // after the skip
};

class SpscRingSkipTest : public testing::TestWithParam<SkipCase> {};

// A skip drops what was written before the index, never goes back, and never past what is there.
TEST_P(SpscRingSkipTest, DropsWhatCameBeforeTheIndex) {
  const SkipCase& c = GetParam();
  SpscRing<std::uint32_t> ring(64);
  const std::vector<std::uint32_t> data = Count(0, std::size_t(c.written));
  ASSERT_EQ(ring.Write(data.data(), data.size()), data.size());
  if (c.readFirst > 0) {
    std::vector<std::uint32_t> sink(std::size_t(c.readFirst));
    ASSERT_EQ(ring.Read(sink.data(), sink.size()), sink.size());
  }
  ring.SkipTo(c.skipTo);
  EXPECT_EQ(ring.ReadIndex(), c.readIndex);
  std::uint32_t next = 0;
  if (c.readIndex < c.written) {
    ASSERT_EQ(ring.Read(&next, 1), 1u);
    EXPECT_EQ(next, std::uint32_t(c.readIndex));
  } else {
    EXPECT_EQ(ring.Read(&next, 1), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SpscRingSkipTest,
                         testing::Values(SkipCase{"Ahead", 40, 5, 20, 20}, SkipCase{"Behind", 40, 30, 10, 30},
                                         SkipCase{"PastTheWriter", 40, 0, 100, 40},
                                         SkipCase{"ToTheWriter", 40, 10, 40, 40}),
                         vt::test::LabelOf());

struct ThreadsCase {
  const char* label;
  std::size_t capacity;
  std::size_t samples;
  std::size_t writeMax;  // each write takes 1 to this many samples
  std::size_t readMax;   // each read asks for 1 to this many
};

class SpscRingThreadsTest : public testing::TestWithParam<ThreadsCase> {};

// A writer and a reader, each on its own thread and in pieces of changing sizes, as fast as they
// can: the reader gets every number once and in order (a torn index or a copy that misses the
// wrap shows as a wrong value), and the ring is empty at the end.
TEST_P(SpscRingThreadsTest, OneWriterAndOneReaderKeepEverySampleInOrder) {
  const ThreadsCase& c = GetParam();
  SpscRing<std::uint32_t> ring(c.capacity);
  std::thread writer([&] {
    std::vector<std::uint32_t> piece(c.writeMax);
    std::uint32_t next = 0;
    std::uint32_t size = 1;
    while (next < c.samples) {
      size = size * 1103515245u + 12345u;
      const std::size_t want = std::min<std::size_t>(1 + (size >> 8) % c.writeMax, c.samples - next);
      for (std::size_t i = 0; i < want; ++i) piece[i] = next + std::uint32_t(i);
      std::size_t done = 0;
      while (done < want) {
        const std::size_t n = ring.Write(piece.data() + done, want - done);
        if (n == 0) std::this_thread::yield();
        done += n;
      }
      next += std::uint32_t(want);
    }
  });

  std::vector<std::uint32_t> piece(c.readMax);
  std::uint32_t expected = 0;
  std::uint32_t size = 7;
  std::size_t wrong = 0;
  std::uint32_t firstWrong = 0;
  while (expected < c.samples) {
    size = size * 1664525u + 1013904223u;
    const std::size_t n = ring.Read(piece.data(), 1 + (size >> 8) % c.readMax);
    if (n == 0) std::this_thread::yield();
    for (std::size_t i = 0; i < n; ++i, ++expected) {
      if (piece[i] == expected) continue;
      if (wrong++ == 0) firstWrong = expected;
    }
  }
  writer.join();
  EXPECT_EQ(wrong, 0u) << "first wrong sample at " << firstWrong;
  EXPECT_EQ(ring.ReadIndex(), c.samples);
  EXPECT_EQ(ring.WriteIndex(), c.samples);
  EXPECT_EQ(ring.Free(), ring.Capacity());
}

INSTANTIATE_TEST_SUITE_P(Cases, SpscRingThreadsTest,
                         testing::Values(ThreadsCase{"SmallRingSmallPieces", 8, 200000, 5, 3},
                                         ThreadsCase{"PiecesLargerThanTheRing", 64, 400000, 200, 150},
                                         ThreadsCase{"DeviceLikePeriods", 16384, 2000000, 4096, 2048}),
                         vt::test::LabelOf());

}  // namespace
}  // namespace vt::audio
