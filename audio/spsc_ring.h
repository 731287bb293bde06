#pragma once
// A lock-free ring of samples between exactly one writer thread and one reader thread (the
// playback worker and the device callback). Indices count samples since the start and only
// grow, so "everything before index N" is a plain number both sides can compare.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vt::audio {

template <typename T>
class SpscRing {
 public:
  // capacity in samples, rounded up to a power of two. Allocates here only.
  explicit SpscRing(std::size_t capacity) {
    std::size_t size = 1;
    while (size < capacity) size <<= 1;
    m_buffer.resize(size);
    m_mask = size - 1;
  }

  [[nodiscard]] std::size_t Capacity() const { return m_buffer.size(); }
  // Writer side: room left.
  [[nodiscard]] std::size_t Free() const {
    return Capacity() - std::size_t(m_write.load(std::memory_order_relaxed) - m_read.load(std::memory_order_acquire));
  }
  // Writer side: appends up to count samples; returns how many fit.
  std::size_t Write(const T* data, std::size_t count) {
    const std::uint64_t w = m_write.load(std::memory_order_relaxed);
    count = std::min(count, Free());
    const std::size_t at = std::size_t(w & m_mask);
    const std::size_t first = std::min(count, Capacity() - at);
    std::memcpy(m_buffer.data() + at, data, first * sizeof(T));
    std::memcpy(m_buffer.data(), data + first, (count - first) * sizeof(T));
    m_write.store(w + count, std::memory_order_release);
    return count;
  }
  [[nodiscard]] std::uint64_t WriteIndex() const { return m_write.load(std::memory_order_acquire); }

  // Reader side: takes up to count samples; returns how many there were.
  std::size_t Read(T* data, std::size_t count) {
    std::uint64_t r = m_read.load(std::memory_order_relaxed);
    const std::uint64_t w = m_write.load(std::memory_order_acquire);
    count = std::min<std::size_t>(count, std::size_t(w - r));
    const std::size_t at = std::size_t(r & m_mask);
    const std::size_t first = std::min(count, Capacity() - at);
    std::memcpy(data, m_buffer.data() + at, first * sizeof(T));
    std::memcpy(data + first, m_buffer.data(), (count - first) * sizeof(T));
    m_read.store(r + count, std::memory_order_release);
    return count;
  }
  // Reader side: drops everything before index (what was written before a seek).
  void SkipTo(std::uint64_t index) {
    const std::uint64_t r = m_read.load(std::memory_order_relaxed);
    const std::uint64_t w = m_write.load(std::memory_order_acquire);
    if (index > r) m_read.store(std::min(index, w), std::memory_order_release);
  }
  [[nodiscard]] std::uint64_t ReadIndex() const { return m_read.load(std::memory_order_acquire); }

 private:
  std::vector<T> m_buffer;
  std::size_t m_mask = 0;
  alignas(64) std::atomic<std::uint64_t> m_write{0};
  alignas(64) std::atomic<std::uint64_t> m_read{0};
};

}  // namespace vt::audio
