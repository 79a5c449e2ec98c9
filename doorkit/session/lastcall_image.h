// LASTCALL.BBS, the board's last callers: 118-byte records, oldest first.
//     0 node (byte)                    99 speed (16 bits, 0 a local logon)
//     1 caller's name (String of 35)  101 the caller's calls (signed 32 bits)
//    37 name as listed (String of 35) 105 logon time "HH:MM" (String of 5)
//    73 location (String of 25)       111 logoff time (String of 5), 117 flags (0)
// The one image of the record: the door reads it, the kit's update and the board writer
// write it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doorkit/session/byte_image.h"

inline constexpr std::size_t kLastCallBytes = 118;
inline constexpr std::size_t kLastCallNameWidth = 35;
inline constexpr std::size_t kLastCallLocationWidth = 25;
inline constexpr std::size_t kLastCallTimeWidth = 5;

class LastCallImage : public ByteImage<kLastCallBytes> {
 public:
  // The record at the start of bytes; bytes short of a record leave the rest 0.
  static LastCallImage Of(std::string_view bytes) {
    LastCallImage image;
    std::copy_n(bytes.begin(), std::min(bytes.size(), kLastCallBytes), image.data());
    return image;
  }
  std::string_view Bytes() const { return {reinterpret_cast<const char*>(data()), kLastCallBytes}; }

  std::uint8_t Node() const { return U8(kNodeAt); }
  void SetNode(std::uint8_t node) { SetU8(kNodeAt, node); }
  Text Name() const { return Str(kNameAt, kLastCallNameWidth); }
  void SetName(std::string_view name) { SetStr(kNameAt, kLastCallNameWidth, name); }
  Text Listed() const { return Str(kListedAt, kLastCallNameWidth); }
  void SetListed(std::string_view name) { SetStr(kListedAt, kLastCallNameWidth, name); }
  Text Location() const { return Str(kLocationAt, kLastCallLocationWidth); }
  void SetLocation(std::string_view location) { SetStr(kLocationAt, kLastCallLocationWidth, location); }
  std::uint16_t Speed() const { return U16(kSpeedAt); }
  void SetSpeed(std::uint16_t speed) { SetU16(kSpeedAt, speed); }
  std::int32_t Calls() const { return I32(kCallsAt); }
  void SetCalls(std::int32_t calls) { SetI32(kCallsAt, calls); }
  Text LogonTime() const { return Str(kLogonAt, kLastCallTimeWidth); }
  void SetLogonTime(std::string_view time) { SetStr(kLogonAt, kLastCallTimeWidth, time); }
  Text LogoffTime() const { return Str(kLogoffAt, kLastCallTimeWidth); }
  void SetLogoffTime(std::string_view time) { SetStr(kLogoffAt, kLastCallTimeWidth, time); }

 private:
  static constexpr std::size_t kNodeAt = 0;
  static constexpr std::size_t kNameAt = 1;
  static constexpr std::size_t kListedAt = 37;
  static constexpr std::size_t kLocationAt = 73;
  static constexpr std::size_t kSpeedAt = 99;
  static constexpr std::size_t kCallsAt = 101;
  static constexpr std::size_t kLogonAt = 105;
  static constexpr std::size_t kLogoffAt = 111;
};
