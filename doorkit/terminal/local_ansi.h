// The local half of the output path: draws on the sysop's screen what the caller's ANSI
// terminal shows. Its own subset of ANSI: cursor moves, clearing, line insert and delete,
// colours, cursor save and restore; every other byte goes to the local console.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Interprets one byte of output on the local screen.
void LocalAnsiWrite(std::uint8_t b);
// Interprets bytes as LocalAnsiWrite does one by one; glyphs outside a sequence (and
// outside AVATAR's insert mode) go to the local console as a run.
void LocalAnsiWriteText(std::string_view text);

inline constexpr int kLocalAnsiMaxParameters = 100;  // parameters beyond these are ignored

// What the interpreter holds between bytes: a sequence being read and the saved position.
struct LocalAnsiState {
  bool in_sequence = false;
  int count = 0;
  std::array<std::uint8_t, kLocalAnsiMaxParameters + 1> parameters{};  // numbered from 1
  int highest_set = 0;  // parameters above this one are 0
  int saved_col = 1;
  int saved_row = 1;
};
// Exchanges the interpreter's state with other, to run it over another screen.
void SwapLocalAnsiState(LocalAnsiState& other);

// No sequence in progress, saved position 1,1.
void ResetLocalAnsi();
