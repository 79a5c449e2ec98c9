// The RemoteAccess text control codes inside the output path: single control characters
// (^A wait for Enter, ^G beep on the caller's side, ^W pause, ^Z nothing) and the data
// codes ^F <character> (the caller's record) and ^K <character> (the system's), with the
// colour collector (^K [ hh) and the language-text collector (^K ] nnn). What is pending
// or being collected carries over from byte to byte and from write to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bounded_text.h"

// The text that the control codes make of byte b, when they take it: always while one of
// their collectors or a ^F or ^K waits for its next byte, and for their control characters
// unless a backtick code is being collected. Nothing when b is not theirs.
std::optional<std::string> RaControlCode(std::uint8_t b, bool backtick_code_open);
namespace ra_codes {
inline constexpr std::uint8_t kWaitForEnter = 0x01;  // ^A
inline constexpr std::uint8_t kUserData = 0x06;      // ^F
inline constexpr std::uint8_t kBell = 0x07;          // ^G
inline constexpr std::uint8_t kSystemData = 0x0B;    // ^K
inline constexpr std::uint8_t kPause = 0x17;         // ^W
inline constexpr std::uint8_t kNothing = 0x1A;       // ^Z
}  // namespace ra_codes

// The control characters that are codes.
constexpr bool IsRaControlCode(std::uint8_t b) {
  using namespace ra_codes;
  return b == kWaitForEnter || b == kUserData || b == kBell || b == kSystemData || b == kPause || b == kNothing;
}
// A collector or a ^F or ^K waits for its next byte: RaControlCode takes every byte. With
// none waiting, it leaves every byte that is not a control code alone, whatever backtick
// code is open.
bool RaCodePending();

// For measuring a line to centre: the line as the codes will show it, each code replaced by
// its data (and its control characters by nothing), starting from what is pending now.
// Measuring performs nothing: no colour is set, no one is hung up, no line is cleared.
Text RaExpandPairsForCounting(const Text& line);

// No collector open, nothing pending.
void ResetRaControlCodes();
