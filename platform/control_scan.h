// Finding the first byte of a text that a text path must act on, when those bytes are
// control characters (below 20h) and at most one other value: sixteen bytes (with SSE2,
// else eight) are looked at in one step, and only the control characters and that value
// among them one by one. Text shown on a screen is mostly other bytes.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

struct ControlStops {
  std::array<bool, 256> stops{};
  std::uint8_t other = 0;  // the one stop at or above 20h; 0 when there is none
};

// The bytes for which stop(b) holds. A second stop at or above 20h does not compile.
template <class Stop>
constexpr ControlStops MakeControlStops(Stop stop) {
  ControlStops s;
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    if (!stop(byte)) continue;
    s.stops[static_cast<std::size_t>(b)] = true;
    if (byte < 0x20) continue;
    if (s.other != 0) throw "ControlStops: more than one stop at or above 20h";
    s.other = byte;
  }
  return s;
}

// Where the first stop of text is; text.size() when it holds none.
inline std::size_t FirstStop(std::string_view text, const ControlStops& s) {
  const char* const bytes = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  {
    const __m128i last_control = _mm_set1_epi8(0x1F);
    // With no other stop this matches NUL, which is a candidate anyway.
    const __m128i other = _mm_set1_epi8(static_cast<char>(s.other));
    for (; i + 16 <= size; i += 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
      const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(v, last_control), v);
      auto candidates = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(controls, _mm_cmpeq_epi8(v, other))));
      for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(candidates));
        if (s.stops[static_cast<std::uint8_t>(bytes[at])]) return at;
      }
    }
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t others = kOnes * s.other;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      // The high bit of every byte below 20h is set (and of a few others above the first
      // of them, which the table then turns down), likewise for the bytes equal to other.
      std::uint64_t candidates = (word - kOnes * 0x20) & ~word & kHighs;
      if (s.other != 0) {
        const std::uint64_t same = word ^ others;
        candidates |= (same - kOnes) & ~same & kHighs;
      }
      for (; candidates != 0; candidates &= candidates - 1) {
        const std::size_t at = i + static_cast<std::size_t>(std::countr_zero(candidates)) / 8;
        if (s.stops[static_cast<std::uint8_t>(bytes[at])]) return at;
      }
    }
  }
  for (; i < size; ++i)
    if (s.stops[static_cast<std::uint8_t>(bytes[i])]) return i;
  return size;
}
