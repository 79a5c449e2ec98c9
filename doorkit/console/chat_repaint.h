// The caller's screen around a chat: lines 1 to 23 of the local screen, the cursor and the
// caller's colour are kept when the chat starts, and afterwards put back locally and painted
// again for the caller through the door output with the kit's backtick codes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kChatScreenRows = 23;
inline constexpr int kChatScreenBytes = kChatScreenRows * 80 * 2;  // 3680

struct SavedChatScreen {
  std::array<std::uint8_t, kChatScreenBytes> cells{};
  int cursor_col = 0, cursor_row = 0;  // absolute, 0-based
  std::uint8_t remote_attr = 7;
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

// The repaint as the pieces written after the screen is cleared: runs of equal cells as
// single characters, repeats ("`d"), jumps over blank runs ("`g") and line steps, each piece
// written once the collected text passes 100 characters; the last piece ends with the saved
// colour and cursor.
std::vector<std::string> RepaintPieces(const SavedChatScreen& saved);
