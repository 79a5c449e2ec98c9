/*
 * Keeps the equipment and cursor words in one process-wide state and applies video calls to the
 * local screen. A mode set fills the cells, homes the cursor, reloads the palette and ends in
 * BiosSetCursorType, so both words and screen agree on the cursor.
 */
#include "platform/bios_video.h"

#include "platform/screen.h"
#include "platform/vga.h"

namespace {

struct BiosVideoState {
  std::uint16_t equipment = kDefaultEquipmentWord;
  std::uint16_t cursor_type = kDefaultCursorShape;
};

BiosVideoState g_bios;

// Cursor start and end lines use bits 0-4 of CH and CL.
bool CursorShown(std::uint16_t cx) {
  // 0607h gives start 6 and end 7, so it shows; 0706h gives 7 and 6, so it does not.
  const int start = (cx >> 8) & 0x1F;
  const int end = cx & 0x1F;
  return (cx & kHiddenCursorShape) == 0 && start <= end;
}

}  // namespace

void BiosSetVideoMode(std::uint8_t) {
  LocalScreenState& screen = LocalScreen();
  for (std::size_t i = 0; i < screen.video.size(); i += 2) {
    screen.video[i] = ' ';
    screen.video[i + 1] = 0x07;
  }
  screen.video_mode = 3;
  screen.cursor_col = 0;
  screen.cursor_row = 0;
  LoadDefaultDacPalette();
  BiosSetCursorType(kDefaultCursorShape);
}

void BiosSetCursorType(std::uint16_t cx) {
  g_bios.cursor_type = cx;
  // Only the screen's copy gains the disable bit; BiosCursorType still returns the caller's word.
  LocalScreen().cursor_shape = CursorShown(cx) ? cx : static_cast<std::uint16_t>(cx | kHiddenCursorShape);
}

std::uint16_t BiosCursorType() { return g_bios.cursor_type; }

std::uint16_t BiosEquipmentWord() { return g_bios.equipment; }

void SetEquipmentWord(std::uint16_t word) { g_bios.equipment = word; }

void ResetBiosVideo() { g_bios = BiosVideoState{}; }
