// The caller's screen around a chat: lines 1 to 23 of the local screen, the cursor and the
// caller's colour are kept when the chat starts, and afterwards put back locally and painted
// again for the caller through the door output with the kit's backtick codes. While the
// status area is shown, an ANSI or AVATAR caller's own screen (caller_screen) is kept
// instead, with its lines 24 and 25.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kChatScreenRows = 23;
inline constexpr int kChatScreenBytes = kChatScreenRows * 80 * 2;  // 3680

inline constexpr int kRowsBelowBytes = 2 * 80 * 2;  // lines 24 and 25

struct SavedChatScreen {
  std::array<std::uint8_t, kChatScreenBytes> cells{};
  int cursor_col = 0, cursor_row = 0;  // absolute, 0-based
  std::uint8_t remote_attr = 7;
  // The caller's lines 24 and 25 and its cursor's line (0-based, which may be one of them),
  // kept while the status area hides them from the sysop.
  bool has_rows_below = false;
  std::array<std::uint8_t, kRowsBelowBytes> rows_below{};
  int callers_cursor_row = 0;
};

SavedChatScreen SaveChatScreen();
// Video memory and cursor back, the caller's colour and TextAttr from the saved attribute,
// then the repaint written for the caller (both screens). A plain caller, whose terminal
// follows no move and shows no colour, gets PlainRepaint instead, and the sysop's screen
// stays exactly as it was kept.
void RestoreChatScreen(const SavedChatScreen& saved);

// The saved screen as a plain terminal can show it: from the start of the line, each line
// down to the cursor's without its trailing blanks (at most 79 characters), then the
// cursor's line up to the cursor, so that the caller's cursor stands in the sysop's column.
// Control bytes as blanks.
std::string PlainRepaint(const SavedChatScreen& saved);

// Lines 24 and 25 as saved, for the caller's terminal alone, where the repaint that went to
// both screens could not reach: absolute moves, colours, characters (control bytes as
// blanks, the last cell of line 25 left out, as it would scroll), then back to the saved
// colour and to the caller's cursor. Empty when there is nothing to put back there or for a
// plain caller.
std::string RowsBelowForCaller(const SavedChatScreen& saved);

// The repaint as the pieces written after the screen is cleared: runs of equal cells as
// single characters, repeats ("`d"), jumps over blank runs ("`g") and line steps, each piece
// written once the collected text passes 100 characters; the last piece ends with the saved
// colour and cursor.
std::vector<std::string> RepaintPieces(const SavedChatScreen& saved);
