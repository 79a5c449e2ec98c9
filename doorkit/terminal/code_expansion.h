// The code step of the output path: what one byte that left the AVATAR filter becomes on
// its way to both screens. The RemoteAccess control codes waiting for data come first, then
// the backtick codes, then the control characters; every other byte stays itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/ra_control_codes.h"

std::string ExpandCode(std::uint8_t b);
// A code is being collected (or waits for its data): ExpandCode may take any byte.
bool CodeExpansionOpen();
// With none open, the bytes that begin a code; ExpandCode returns every other byte unchanged,
// doing nothing else.
constexpr bool StartsCode(std::uint8_t b) { return b == kBacktick || IsRaControlCode(b); }
