/*
 * Redraws two texts in place through DrawCharAt, pausing after each step so the highlight is seen
 * to move.
 */
#include "door/credits.h"

#include <string_view>

#include "door/draw_char.h"
#include "doorkit/door.h"

namespace {

constexpr unsigned kStepPauseMs = 30;

// Character j (from 1) of the text goes to column column_before + j.
void Sweep(std::string_view text, int column_before, int row) {
  const int length = static_cast<int>(text.size());
  auto at = [&](int j) { return static_cast<std::uint8_t>(text[static_cast<std::size_t>(j - 1)]); };
  // Stops one short of the length because each step also draws character i + 1.
  for (int i = 1; i <= length - 1; ++i) {
    if (i > 1) DrawCharAt(at(i - 1), 8, column_before + i - 1, row);
    DrawCharAt(at(i), 7, column_before + i, row);
    DrawCharAt(at(i + 1), 15, column_before + i + 1, row);
    DoorDelay(kStepPauseMs);
  }
}

}  // namespace

void CreditsSweep() {
  // Sweep counts characters from 1, so passing 23 puts the first at column 24.
  Sweep(kDoorTitle, kTitleColumn - 1, kTitleRow);
  Sweep("       Ansi By Tamsk", 22, 7);
}
