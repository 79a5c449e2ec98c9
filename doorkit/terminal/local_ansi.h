// The local half of the output path: draws on the sysop's screen what the caller's ANSI
// terminal shows. Its own subset of ANSI: cursor moves, clearing, line insert and delete,
// colours, cursor save and restore; every other byte goes to the local console.
#pragma once

#include <cstdint>
#include <string_view>

// Interprets one byte of output on the local screen.
void LocalAnsiWrite(std::uint8_t b);
// Interprets bytes as LocalAnsiWrite does one by one; glyphs outside a sequence (and
// outside AVATAR's insert mode) go to the local console as a run.
void LocalAnsiWriteText(std::string_view text);

// No sequence in progress, saved position 1,1.
void ResetLocalAnsi();
