// USERON.BBS, RemoteAccess's who-is-on file: 214-byte records, the caller's name a String
// of 35 at 0, the node byte at 72; the rest is not read here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doorkit/session/byte_image.h"

inline constexpr std::size_t kUserOnBytes = 214;
inline constexpr std::size_t kUserOnNameWidth = 35;

class UserOnImage : public ByteImage<kUserOnBytes> {
 public:
  // The length byte as stored: above kUserOnNameWidth the record names no one.
  std::uint8_t NameLength() const { return U8(kNameAt); }
  Text Name() const { return Str(kNameAt, kUserOnNameWidth); }
  void SetName(std::string_view name) { SetStr(kNameAt, kUserOnNameWidth, name); }
  std::uint8_t Node() const { return U8(kNodeAt); }
  void SetNode(std::uint8_t node) { SetU8(kNodeAt, node); }

 private:
  static constexpr std::size_t kNameAt = 0;
  static constexpr std::size_t kNodeAt = 72;
};
