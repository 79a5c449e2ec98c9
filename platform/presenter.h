// The presenter: mirrors video memory (platform/screen.h) onto the user's terminal. It keeps
// a shadow of what the terminal shows and sends only what changed, as one batch of bytes:
// CP437 glyphs in UTF-8, colours through the VGA DAC (platform/vga.h), blink, the cursor,
// beeps as BEL. Written by hand: no terminal library knows the PC's glyphs, its colour
// registers or its cursor type word.
//
// The bytes are a pure function of the shadow and the current frame, so tests need no
// terminal; platform/console.cpp writes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen.h"
#include "platform/vga.h"

// What the terminal can do and how much of it is used (the top left 80x25 at most).
struct PresenterTerminal {
  bool true_colour = false;  // 24-bit SGR colours; else the 16 colours of SGR 30-37/90-97
  int columns = kScreenColumns;
  int rows = kScreenRows;
};

// The screen as it is now.
struct ScreenFrame {
  std::array<std::uint8_t, kVideoBytes> video{};
  std::array<DacColour, 16> colours{};  // the text colours through the DAC
  int cursor_col = 0, cursor_row = 0;
  bool cursor_visible = true;
  int beeps = 0;
};

// What the terminal shows, as far as the presenter knows.
struct PresenterShadow {
  bool drawn = false;  // false: nothing known, the next present draws everything
  std::array<std::uint8_t, kVideoBytes> video{};
  std::array<DacColour, 16> shown{};  // each text colour as last drawn
  std::array<DacColour, 16> dac{};    // ... and the DAC colour it was drawn for
  bool true_colour = false;           // ... on a terminal with 24-bit colour or not
  int cursor_col = -1, cursor_row = -1;  // the terminal's cursor; -1 when not known
  bool cursor_visible = false;
  int local_cursor_row = 0;  // the local screen's cursor at the last present
  // The last present was of the local screen where it is, at this count of its writes
  // (platform/screen.h): the rows written no later are as drawn.
  bool of_screen = false;
  std::uint64_t screen_writes = 0;
};

// True for the COLORTERM values that promise 24-bit colour ("truecolor", "24bit").
bool TerminalHasTrueColour(const char* colorterm);

// The frame of the local screen, the DAC and the speaker (its pending beeps are taken).
ScreenFrame TakeScreenFrame();
// The frame for the end of the program: the same, in the default palette, so that a fade
// broken off (Ctrl-C, a signal) leaves the last screen readable, never black on black.
ScreenFrame TakeClosingFrame();

// The bytes that bring the terminal from shadow to frame; shadow becomes frame.
std::string PresentDifferences(PresenterShadow& shadow, const ScreenFrame& frame,
                               const PresenterTerminal& terminal);
// The same bytes, added to out.
void AppendDifferences(std::string& out, PresenterShadow& shadow, const ScreenFrame& frame,
                       const PresenterTerminal& terminal);
// The same for the frame TakeScreenFrame would give now, read where it is.
void AppendScreenDifferences(std::string& out, PresenterShadow& shadow, const PresenterTerminal& terminal);

// The bytes that give the terminal back after the last present: default colours, the
// cursor on the line below everything drawn (and below the local cursor), visible.
std::string PresenterClosingBytes(const PresenterShadow& shadow, const PresenterTerminal& terminal);
