// Where the local screen memory is and whether a multitasker shares the screen.
#pragma once

#include <cstdint>

// Segment of the local screen memory: B800h for colour, B000h for monochrome (or
// DESQview's shadow buffer). Direct writes go to VideoMemory(), which this stands for.
extern std::uint16_t VideoSegment;
// DESQview runs the program (never on Linux); its version beside it.
extern bool DesqviewPresent;
extern std::uint16_t DesqviewVersion;

// Run once by door start-up, before the BBS configuration is read: switches the screen
// library's direct video writing off and finds the screen memory.
void VideoSetup();

void ResetVideoSetup();
