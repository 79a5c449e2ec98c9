// The key bytes the chat modes act on, from either keyboard.
#pragma once

#include <cstdint>

namespace chat_keys {
inline constexpr std::uint8_t kBel = 0x07;
inline constexpr std::uint8_t kBs = 0x08;
inline constexpr std::uint8_t kCr = 0x0D;
inline constexpr std::uint8_t kCtrlS = 0x13;  // switches to the other chat
inline constexpr std::uint8_t kEsc = 0x1B;    // ends the chat
inline constexpr std::uint8_t kDel = 0x7F;
}  // namespace chat_keys
