/*
 * Rewrites a hint on row 17 in changing colours with 50 ms pauses. The calls block until the flash
 * is over, so the menu reads no key meanwhile.
 */
#include "info/key_hints.h"

#include <string_view>

#include "info/screen_effects.h"
#include "platform/wait.h"
#include "platform/screen.h"

namespace {

constexpr unsigned kFlashMs = 50;
constexpr std::uint8_t kDownGlyph = 0x1F;  // ▼
constexpr std::uint8_t kUpGlyph = 0x1E;    // ▲

// Sets both colours on each call, since the menu writes with other attributes in between.
void WriteAt(int x, int y, int colour, std::string_view text) {
  LocalTextBackground(0);
  LocalTextColor(colour);
  LocalGotoXY(x, y);
  LocalWrite(text);
}

void FlashArrow(int x, std::uint8_t glyph) {
  // The view points at the parameter itself and is valid only until this function returns.
  const std::string_view text(reinterpret_cast<const char*>(&glyph), 1);
  WriteAt(x, 17, 7, text);
  Delay(kFlashMs);
  WriteAt(x, 17, 15, text);
  Delay(kFlashMs);
  WriteAt(x, 17, 7, text);
  Delay(kFlashMs);
  WriteAt(x, 17, 8, text);
}

}  // namespace

void FlashKeyHint(KeyHint hint) {
  switch (hint) {
    case KeyHint::Down: FlashArrow(61, kDownGlyph); break;
    case KeyHint::Up: FlashArrow(65, kUpGlyph); break;
    case KeyHint::Enter:
      WriteAt(68, 17, 7, "[ENTER]");
      Delay(kFlashMs);
      WriteAt(68, 17, 15, "[ENTER]");
      Delay(kFlashMs);
      // Enter needs no return to a resting colour, because the screen is blanked here.
      CloseScreen();
      break;
  }
}
