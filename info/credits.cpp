/*
 * Moves a three-character highlight along row 1 by rewriting just the cells around it, forth and
 * back, then writes the whole text in white.
 */
#include "info/credits.h"

#include "platform/bounded_text.h"
#include "platform/wait.h"
#include "platform/screen.h"

namespace {

constexpr unsigned kSweepStepMs = 30;

// The head at position i (1-based): dark grey behind it, light grey on it, white ahead.
void DrawHead(const BoundedText<50>& text, int i) {
  const int length = static_cast<int>(text.size());
  const int colours[3] = {8, 7, 15};
  for (int k = 0; k < 3; ++k) {
    const int pos = i - 1 + k;
    // At i = 1 the cell behind the head would be column 0, so it is skipped.
    if (pos < 1 || pos > length) continue;
    LocalTextColor(colours[k]);
    LocalGotoXY(pos, 1);
    LocalWriteChar(text[static_cast<std::size_t>(pos - 1)]);
  }
  Delay(kSweepStepMs);
}

}  // namespace

void ShowCredits() {
  const BoundedText<50> text = "Coded By Dorvel... Docs By Ferrow ";
  const int length = static_cast<int>(text.size());
  LocalTextBackground(0);
  for (int i = 1; i <= length - 1; ++i) DrawHead(text, i);
  // On the way back the white cell trails the head, so the text turns white from the right; column
  // 1 is still light grey until the final write.
  for (int i = length - 1; i >= 1; --i) DrawHead(text, i);
  LocalTextColor(15);
  LocalGotoXY(1, 1);
  LocalWrite(text);
}
