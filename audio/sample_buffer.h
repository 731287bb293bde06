#pragma once
// A growable buffer of samples that, unlike std::vector, does not clear what it grows into:
// the stages fill it right after growing it, and clearing it first cost a pass over every
// sample. Also the float to 16-bit conversion they share. Private to audio/.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vt::audio::detail {

template <typename T>
class SampleBuffer {
 public:
  [[nodiscard]] std::size_t size() const { return m_size; }
  [[nodiscard]] bool empty() const { return m_size == 0; }
  T* data() { return m_data.get(); }
  const T* data() const { return m_data.get(); }
  void clear() { m_size = 0; }
  // Keeps the first min(size, n) samples; anything beyond is left unset.
  void resize(std::size_t n) {
    if (n > m_capacity) {
      const std::size_t capacity = std::max(n, m_capacity * 2);
      std::unique_ptr<T[]> grown(new T[capacity]);
      if (m_size > 0) std::memcpy(grown.get(), m_data.get(), m_size * sizeof(T));
      m_data = std::move(grown);
      m_capacity = capacity;
    }
    m_size = n;
  }
  // Removes [from, from + count).
  void erase(std::size_t from, std::size_t count) {
    std::memmove(m_data.get() + from, m_data.get() + from + count, (m_size - from - count) * sizeof(T));
    m_size -= count;
  }

 private:
  std::unique_ptr<T[]> m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

// -1..1 floats to 16-bit, rounded to nearest, clipped at full scale.
inline void FloatToInt16(const float* src, std::int16_t* dst, std::size_t count) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128 scale = _mm_set1_ps(32768.0f);
  for (; i + 8 <= count; i += 8) {
    // The conversion rounds to nearest; packing saturates to the 16-bit range.
    const __m128i a = _mm_cvtps_epi32(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(src + i), scale), _mm_set1_ps(65536.0f)));
    const __m128i b = _mm_cvtps_epi32(_mm_min_ps(_mm_mul_ps(_mm_loadu_ps(src + i + 4), scale), _mm_set1_ps(65536.0f)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packs_epi32(a, b));
  }
#endif
  for (; i < count; ++i) {
    dst[i] = static_cast<std::int16_t>(std::lrint(std::clamp(src[i] * 32768.0f, -32768.0f, 32767.0f)));
  }
}

}  // namespace vt::audio::detail
