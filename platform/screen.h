// The local 80x25 colour text screen: video memory, text window, cursor and TextAttr, and
// the text-output operations of the PC's screen library. The video memory is an in-process
// buffer; on Linux a presenter mirrors it onto the user's terminal (platform/presenter.h).
//
// Video memory layout (as at B800:0000): 25 rows of 80 cells, two bytes a cell (character,
// attribute), cell (col, row) at row * 160 + col * 2, all 0-based.
// TextAttr: bits 0-3 foreground, bits 4-6 background, bit 7 blink.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kVideoBytes = kScreenColumns * kScreenRows * 2;  // 4000

// BIOS cursor type words (start line in the high byte, end line in the low byte).
inline constexpr std::uint16_t kDefaultCursorShape = 0x0607;  // colour text mode underline
inline constexpr std::uint16_t kHiddenCursorShape = 0x2000;   // bit 5 of the start line

struct LocalScreenState {
  std::array<std::uint8_t, kVideoBytes> video{};
  // Text window, absolute and 0-based, inclusive (the library's WindMin and WindMax).
  int window_left = 0, window_top = 0, window_right = kScreenColumns - 1,
      window_bottom = kScreenRows - 1;
  int cursor_col = 0, cursor_row = 0;  // absolute, 0-based
  std::uint16_t cursor_shape = kDefaultCursorShape;
  std::uint8_t video_mode = 3;
  bool direct_video = true;  // write straight into video memory (no visible difference here)
  bool check_snow = false;   // CGA snow checking (kept as plain state)
};

// The screen library's current colour.
extern std::uint8_t TextAttr;

// The screen to change as its holder likes: all of it counts as written (ScreenWrites).
LocalScreenState& LocalScreen();
std::uint8_t* VideoMemory();  // the 4000 bytes; all of them count as written
// The screen to read.
const LocalScreenState& LocalScreenView();

// Writes to video memory, stamped row by row from one count that never goes back, so that a
// presenter that saw the screen at one count compares only the rows written since. The
// operations below stamp the rows they write; LocalScreen and VideoMemory, which hand the
// screen out, stamp all of it (their holders write at once, never after a wait).
struct ScreenWrites {
  std::uint64_t count = 0;  // the last stamp given
  std::uint64_t all = 0;    // the stamp of the last write that may touch any row
  std::array<std::uint64_t, kScreenRows> row{};
  std::uint64_t RowStamp(int r) const {
    const std::uint64_t own = row[static_cast<std::size_t>(r)];
    return own > all ? own : all;
  }
};
const ScreenWrites& ScreenRowWrites();

// Back to mode 3 as after power-on: blank screen in attribute 7, full window, cursor home,
// default cursor, TextAttr 7. Tests start from here.
void ResetLocalScreen();

// Window from column x1, row y1 to x2, y2 (1-based, absolute); invalid windows are ignored.
// The cursor goes to the window's top left.
void LocalWindow(int x1, int y1, int x2, int y2);
// Moves to column x, row y of the window (1-based); ignored outside the window.
void LocalGotoXY(int x, int y);
int LocalWhereX();  // window-relative, 1-based
int LocalWhereY();
void LocalClrScr();  // window filled with blanks in TextAttr, cursor to its top left
void LocalClrEol();  // blanks in TextAttr from the cursor to the window's right edge
void LocalInsLine(); // blank line at the cursor's row, the rows below move down
void LocalDelLine(); // the cursor's row removed, the rows below move up
void LocalTextColor(int colour);       // foreground colour & 15, blink when colour > 15
void LocalTextBackground(int colour);  // background colour & 7
void LocalLowVideo();                  // clear bit 3
void LocalHighVideo();                 // set bit 3

// Text output as the screen library does it: BEL sounds the speaker, BS moves one column
// left inside the window, LF moves down (scrolling the window at its bottom), CR returns to
// the window's left edge, every other byte is drawn in TextAttr and the cursor advances,
// wrapping at the window's right edge.
void LocalWriteChar(std::uint8_t ch);
void LocalWrite(std::string_view bytes);
// Bytes that are all drawn (none of BEL, BS, LF and CR), as LocalWriteChar draws each, a
// row's part at a time.
void LocalWriteGlyphs(std::string_view glyphs);

// Scrolls the window's rows up by one, the new bottom row blank in TextAttr.
void LocalScrollWindowUp();

// Direct cell access (0-based column and row).
std::uint8_t CellChar(int col, int row);
std::uint8_t CellAttr(int col, int row);
void PutCell(int col, int row, std::uint8_t ch, std::uint8_t attr);
// The 80 characters of one row (1-based), for tests and tools.
std::string_view RowText(int row_1based);
