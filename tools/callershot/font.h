// An 8x16 picture of every code page 437 glyph the door's screens use, drawn here: letters
// and digits from a 5x7 pattern at double height, accented letters as their letter and an
// accent, box lines and blocks from their shape.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

// One row per pixel line, bit 7 the leftmost pixel.
using Glyph = std::array<std::uint8_t, kGlyphHeight>;

Glyph GlyphOf(std::uint8_t cp437_byte);
