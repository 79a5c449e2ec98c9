// A file image: N bytes in the file's own layout, read through accessors at fixed offsets
// (little-endian numbers, strings as a length byte and the bytes). Never a packed struct, so
// the layout does not depend on the compiler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/bounded_text.h"

template <std::size_t N>
class ByteImage {
 public:
  static constexpr std::size_t kSize = N;

  std::uint8_t U8(std::size_t at) const { return bytes_[at]; }
  std::uint16_t U16(std::size_t at) const {
    return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
  }
  std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
  std::int32_t I32(std::size_t at) const {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(U16(at)) |
                                     static_cast<std::uint32_t>(U16(at + 2)) << 16);
  }
  bool Bool(std::size_t at) const { return bytes_[at] != 0; }

  void SetU8(std::size_t at, std::uint8_t v) { bytes_[at] = v; }
  void SetU16(std::size_t at, std::uint16_t v) {
    bytes_[at] = static_cast<std::uint8_t>(v);
    bytes_[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void SetI16(std::size_t at, std::int16_t v) { SetU16(at, static_cast<std::uint16_t>(v)); }
  void SetI32(std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    SetU16(at, static_cast<std::uint16_t>(u));
    SetU16(at + 2, static_cast<std::uint16_t>(u >> 16));
  }
  void SetBool(std::size_t at, bool v) { bytes_[at] = v ? 1 : 0; }

  // A string field of the given capacity: its length byte, never beyond the capacity (or
  // the end of the image).
  Text Str(std::size_t at, std::size_t capacity) const {
    std::size_t len = bytes_[at];
    if (len > capacity) len = capacity;
    if (at + 1 + len > N) len = N - at - 1;
    return Text(std::string_view(reinterpret_cast<const char*>(&bytes_[at + 1]), len));
  }
  // Stores at most capacity bytes; the bytes after them are left as they were.
  void SetStr(std::size_t at, std::size_t capacity, std::string_view text) {
    const std::size_t len = text.size() < capacity ? text.size() : capacity;
    bytes_[at] = static_cast<std::uint8_t>(len);
    for (std::size_t i = 0; i < len; ++i) bytes_[at + 1 + i] = static_cast<std::uint8_t>(text[i]);
  }

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  void Clear() { bytes_.fill(0); }

 private:
  std::array<std::uint8_t, N> bytes_{};
};
