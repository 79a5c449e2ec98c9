// The code step of the output path: what one byte that left the AVATAR filter becomes on
// its way to both screens. The RemoteAccess control codes waiting for data come first, then
// the backtick codes, then the control characters; every other byte stays itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

std::string ExpandCode(std::uint8_t b);
// How many of the first bytes of text ExpandCode would return unchanged, one by one, doing
// nothing else.
std::size_t ExpandsToItselfCount(std::string_view text);
