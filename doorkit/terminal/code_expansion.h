// The code step of the output path: what one byte that left the AVATAR filter becomes on
// its way to both screens. The RemoteAccess control codes waiting for data come first, then
// the backtick codes, then the control characters; every other byte stays itself.
#pragma once

#include <cstdint>
#include <string>

std::string ExpandCode(std::uint8_t b);
