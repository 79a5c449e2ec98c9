// One character of the door's list and credits: its own colour change and cursor move, then
// the character itself through the standard output (so it reaches both screens).
#pragma once

#include <cstdint>

void DrawCharAt(std::uint8_t ch, int colour, int column, int row);
