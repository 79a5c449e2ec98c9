// The local console: the screen library's own text output, which shows bytes on the
// sysop's screen only (BEL, BS, LF and CR act, every other byte is its glyph).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/screen.h"

void LocalConsoleWrite(std::uint8_t b);
// Bytes that are all glyphs (none of BEL, BS, LF and CR), as LocalConsoleWrite shows each.
inline void LocalConsoleWriteGlyphs(std::string_view glyphs) { LocalWriteGlyphs(glyphs); }
