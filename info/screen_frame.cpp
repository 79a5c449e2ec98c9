/*
 * Draws the four lines first, then the two texts, each placed by its own cursor move.
 */
#include "info/screen_frame.h"

#include <string>

#include "platform/screen.h"

namespace {
constexpr std::uint8_t kLineGlyph = 0xC4;  // ─
}

void DrawFrame(std::string_view title, std::string_view row22_text) {
  LocalTextBackground(0);
  LocalTextColor(8);
  const std::string line(kScreenColumns, static_cast<char>(kLineGlyph));
  for (int row : {1, 3, 21, 23}) {
    LocalGotoXY(1, row);
    LocalWrite(line);
  }
  LocalTextColor(3);
  LocalGotoXY(1, 2);
  LocalWrite(title);
  LocalGotoXY(1, 22);
  LocalWrite(row22_text);
  // Stays in force for the body the caller writes next.
  LocalTextColor(7);
}
