// The local console: the screen library's own text output, which shows bytes on the
// sysop's screen only (BEL, BS, LF and CR act, every other byte is its glyph).
#pragma once

#include <cstdint>

void LocalConsoleWrite(std::uint8_t b);
