/*
 * Builds the byte strings that move a terminal from one known state to another, either the colour
 * attribute or the cursor position. The ANSI builders need the old state: the colour one sends
 * only the components that differ, and the move one compares several encodings and keeps the
 * shortest. The AVATAR colour builder sends the whole attribute, while its move builder uses the
 * old position only to spot one-step moves. Nothing is stored here, so a caller that passes a
 * stale old state gets a sequence that leaves the terminal wrong.
 */
#include "doorkit/terminal/terminal_sequences.h"

#include <array>

#include "doorkit/terminal/remote_terminal.h"

namespace {

constexpr char kEsc = 0x1B;

std::string Csi(const std::string& parameters, char final_byte) {
  std::string s{kEsc, '['};
  s += parameters;
  s += final_byte;
  return s;
}

}  // namespace

std::string AnsiColourSequence(std::uint8_t old_attr, std::uint8_t new_attr) {
  if (old_attr == new_attr) return {};
  const int fg = ColourOrder[new_attr & 0x07];
  const int bg = ColourOrder[(new_attr >> 4) & 0x07];
  const bool bold = (new_attr & 0x08) != 0;
  const bool blink = (new_attr & 0x80) != 0;
  bool fg_changed = (old_attr & 0x07) != (new_attr & 0x07);
  bool bg_changed = (old_attr & 0x70) != (new_attr & 0x70);
  bool bold_changed = (old_attr & 0x08) != (new_attr & 0x08);
  bool blink_changed = (old_attr & 0x80) != (new_attr & 0x80);

  std::string parameters;
  // SGR has no "bold off" or "blink off" that every terminal knows: reset to 0, which is
  // light grey on black, and send what differs from that.
  if ((bold_changed && !bold) || (blink_changed && !blink)) {
    // After the reset the old attribute no longer matters, so the four flags are recomputed
    // against the reset state; otherwise a colour that did not change would be lost. Going from
    // 07h to 0Fh skips this branch and sends just ESC [1m.
    parameters = "0;";
    fg_changed = fg != 7;
    bg_changed = bg != 0;
    bold_changed = bold;
    blink_changed = blink;
  }
  if (bold_changed && bold) parameters += "1;";
  if (blink_changed && blink) parameters += "5;";
  if (fg_changed) parameters += {'3', static_cast<char>('0' + fg), ';'};
  if (bg_changed) parameters += {'4', static_cast<char>('0' + bg), ';'};
  // Each part ends in ";", so the last one is dropped. The masks above cover all eight bits, so
  // unequal attributes leave at least one part here.
  if (!parameters.empty()) parameters.pop_back();
  return Csi(parameters, 'm');
}

std::string AvatarColourSequence(std::uint8_t attr) {
  std::string s{avatar::kCommand, avatar::kSetAttr, static_cast<char>(attr & 0x7F)};
  if ((attr & 0x80) != 0) s += {avatar::kCommand, avatar::kBlinkOn};
  return s;
}

std::string AnsiMoveSequence(int fx, int fy, int x, int y) {
  const std::string row = std::to_string(y);
  const std::string col = std::to_string(x);
  // In order of preference: on equal length the earlier one is sent.
  std::array<std::string, 6> candidates;
  candidates[0] = Csi(row + ";" + col, 'H');           // CUP: ECMA-48 8.3.21
  if (x == 1) candidates[1] = Csi(row, 'H');           // column defaults to 1
  if (y == 1) candidates[2] = Csi(";" + col, 'H');     // row defaults to 1
  if (x == 1 && y == 1) candidates[3] = Csi("", 'H');  // home
  if (x == fx && y < fy) candidates[4] = Csi(std::to_string(fy - y), 'A');  // CUU 8.3.22
  if (x == fx && y > fy) candidates[4] = Csi(std::to_string(y - fy), 'B');  // CUD 8.3.19
  if (y == fy && x < fx) candidates[5] = Csi(std::to_string(fx - x), 'D');  // CUB 8.3.18
  if (y == fy && x > fx) candidates[5] = Csi(std::to_string(x - fx), 'C');  // CUF 8.3.20
  // Starting from the full CUP means there is a result even when the cursor does not move. From
  // (5,1) to (1,1), ESC [1;1H takes 6 bytes, ESC [4D takes 4 and ESC [H takes 3, so the last is
  // sent.
  const std::string* best = &candidates[0];
  for (const std::string& c : candidates)
    if (!c.empty() && c.size() < best->size()) best = &c;
  return *best;
}

std::string AvatarMoveSequence(int fx, int fy, int x, int y) {
  if (x == fx && y == fy + 1) return {avatar::kCommand, avatar::kCursorDown};
  if (x == fx && y == fy - 1) return {avatar::kCommand, avatar::kCursorUp};
  if (y == fy && x == fx + 1) return {avatar::kCommand, avatar::kCursorRight};
  if (y == fy && x == fx - 1) return {avatar::kCommand, avatar::kCursorLeft};
  // Row and column travel as raw bytes, not digits, with the row first.
  return {avatar::kCommand, avatar::kGotoRowCol, static_cast<char>(y), static_cast<char>(x)};
}
