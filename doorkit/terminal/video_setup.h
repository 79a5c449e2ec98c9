// Where the local screen memory is and whether a multitasker shares the screen.
#pragma once

#include <cstdint>

// The session's VideoSegment is the segment of the local screen memory: B800h for colour,
// B000h for monochrome (or DESQview's shadow buffer); direct writes go to VideoMemory(),
// which it stands for. DesqviewPresent says whether DESQview runs the program (never on
// Linux); its version is kept here.
extern std::uint16_t DesqviewVersion;

// Run once by door start-up, before the BBS configuration is read: switches the screen
// library's direct video writing off and finds the screen memory.
void VideoSetup();

// DESQview version 0.
void ResetVideoSetup();
