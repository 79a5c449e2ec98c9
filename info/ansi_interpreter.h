// The info program's ANSI interpreter: the cursor, erase and colour subset of ANSI X3.64
// drawn on the whole 80x25 local screen. Text is fed one character at a time; whatever is
// not a valid sequence is written out as plain characters, so nothing is lost silently.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct AnsiState {
  std::string pending;  // the sequence collected so far (ESC "[" digits ";"), empty when none
  int foreground = 7;   // 0-15, plus 16 once blink has been folded in
  int background = 0;
  bool changed = false;  // the flags below must be folded in before the next character
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  int saved_row = -1;  // -1: nothing saved
  int saved_column = -1;
};

// The one interpreter state of the program; it lives for the whole run.
extern AnsiState Ansi;

void AnsiReset();
void AnsiWriteChar(std::uint8_t c);
void AnsiWriteText(std::string_view text);
// Writes one character with the state's colours, acting on the control characters.
void AnsiEmitChar(std::uint8_t c);
