// Which of the output path's collectors hold a code they have not finished: one bit each,
// set and cleared by the collector with every change of what it holds, so that the path's
// test of "nothing open" before a byte is one load.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kAvatarCommandOpen = 0x01;  // AvatarCommandOpen()
inline constexpr std::uint8_t kBacktickCodeOpen = 0x02;   // BacktickCodeOpen()
inline constexpr std::uint8_t kRaCodeOpen = 0x04;         // RaCodePending()

extern std::uint8_t OpenCodes;

inline void NoteCodeOpen(std::uint8_t code, bool open) {
  OpenCodes = static_cast<std::uint8_t>(open ? OpenCodes | code : OpenCodes & ~code);
}

// None open.
void ResetOpenCodes();
