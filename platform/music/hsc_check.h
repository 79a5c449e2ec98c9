// The check a module passes before AdPlug's HSC player gets it. That player (2.3.3) trusts
// its input: an order entry that jumps to another jump or to the end marker makes it read a
// pattern far outside its tables (a crash), and an instrument change to an instrument
// above 127 reads past its instrument table. Such a module is refused and plays nothing.
//
// As AdPlug loads it: 128 instruments of 12 bytes, 51 order bytes, then as many patterns
// of 1152 bytes as the size holds (1 to 50; a trailing byte is allowed). An order entry is a
// pattern number, 80h + an order position to go on from, or anything else for the end (the
// loader turns entries naming a pattern or position beyond the patterns into the end).
#pragma once

#include <cstdint>
#include <span>

bool HscModuleIsPlayable(std::span<const std::uint8_t> module);
