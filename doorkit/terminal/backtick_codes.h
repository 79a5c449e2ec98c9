// The kit's backtick codes in written text: a backtick, a letter (either case), its
// arguments and a colon, as in "`f14:" (yellow) or "`g+2,1:" (two columns right, row 1).
//
//   `A n:    attribute n (ANSI and AVATAR callers)   `X n:   column n of the current row
//   `B n:    background colour n                      `Y n:   row n in the current column
//   `F n:    foreground colour n                      `G x,y: column x, row y
//   `H: `L:  high and low intensity                   `D c,n: character c, n times
//   `C:      centres the line when a written piece starts with it, else nothing
//
// Numbers are signed decimals; one that starts with "+" or "-" counts from the cursor.
// Two backticks show one; anything that turns out not to be a code shows as written.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::uint8_t kBacktick = 0x60;

// A code is being collected: the next byte belongs to it.
bool BacktickCodeOpen();

// Takes b (a backtick, or any byte while a code is open): the text to show in its place,
// empty while the code goes on or once it has been performed.
std::string BacktickCode(std::uint8_t b);

// Characters that belong to a code when a line is measured for centring (upper case).
bool IsCodeBodyChar(std::uint8_t upper);

// No code being collected.
void ResetBacktickCodes();
