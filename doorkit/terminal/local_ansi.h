// The local half of the output path: draws on the sysop's screen what the caller's ANSI
// terminal shows. Its own subset of ANSI: cursor moves, clearing, line insert and delete,
// colours, cursor save and restore; every other byte goes to the local console.
#pragma once

#include <cstdint>

// Interprets one byte of output on the local screen.
void LocalAnsiWrite(std::uint8_t b);

// No sequence in progress, saved position 1,1.
void ResetLocalAnsi();
