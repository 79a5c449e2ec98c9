/*
 * Drives the display through BIOS calls and VGA ports. The fade is built from the retrace wait and
 * the DAC accessors, and closing a screen joins fade, mode set and cursor. The cursor table in
 * g_cursor_shapes is the only state; it holds the colour values until the adapter is detected.
 */
#include "info/screen_effects.h"

#include <array>

#include "platform/bios_video.h"

namespace {

// Set-cursor-type values (start line high, end line low) by shape, for each adapter. The
// hidden shape puts the start line below the end line.
constexpr std::array<std::uint16_t, 2> kColourShapes = {0x0100, 0x0607};
constexpr std::array<std::uint16_t, 2> kMonoShapes = {0x0100, 0x0C0D};

std::array<std::uint16_t, 2> g_cursor_shapes = kColourShapes;

// DAC components run from 0 to 63, so 64 steps bring even the brightest to 0.
constexpr int kFadeSteps = 64;

}  // namespace

void DetectCursorShapes() {
  const bool mono = (BiosEquipmentWord() & kEquipmentVideoMask) == kEquipmentMono80;
  g_cursor_shapes = mono ? kMonoShapes : kColourShapes;
  SetCursorShape(CursorShape::Normal);
}

void SetCursorShape(CursorShape shape) {
  // The enum's value is the table index, so its order and that of both tables must match.
  BiosSetCursorType(g_cursor_shapes[static_cast<std::size_t>(shape)]);
}

void SetTextMode() { BiosSetVideoMode(3); }

// Without the first loop, a second call within the same retrace would return at once and the fade
// would take several steps per frame.
void WaitRetraceStart() {
  while ((PortIn(kPortInputStatus) & kStatusVerticalRetrace) != 0) SleepUntilRetraceChange();
  while ((PortIn(kPortInputStatus) & kStatusVerticalRetrace) == 0) SleepUntilRetraceChange();
}

DacColour ReadDacRegister(std::uint8_t i) {
  // After the index is written, the data port gives red, green and blue in turn, so the three
  // reads must keep this order.
  PortOut(kPortDacReadIndex, i);
  const std::uint8_t r = PortIn(kPortDacData);
  const std::uint8_t g = PortIn(kPortDacData);
  const std::uint8_t b = PortIn(kPortDacData);
  return {r, g, b};
}

void WriteDacRegister(std::uint8_t i, DacColour colour) {
  PortOut(kPortDacWriteIndex, i);
  PortOut(kPortDacData, colour.r);
  PortOut(kPortDacData, colour.g);
  PortOut(kPortDacData, colour.b);
}

void FadeToBlack() {
  // Stops at 0, where a plain subtraction would wrap to 255: (63, 21, 0) becomes (62, 20, 0).
  auto lower = [](std::uint8_t c) { return static_cast<std::uint8_t>(c > 0 ? c - 1 : 0); };
  for (int step = 0; step < kFadeSteps; ++step) {
    WaitRetraceStart();
    // Register 0 is black in the text palette: left alone.
    for (int i = 1; i <= 255; ++i) {
      const auto index = static_cast<std::uint8_t>(i);
      const DacColour c = ReadDacRegister(index);
      WriteDacRegister(index, {lower(c.r), lower(c.g), lower(c.b)});
    }
  }
}

void CloseScreen() {
  FadeToBlack();
  // Comes after the fade because it restores the palette, and before hiding the cursor because it
  // makes the cursor visible again.
  SetTextMode();
  SetCursorShape(CursorShape::Hidden);
}

void ResetScreenEffects() { g_cursor_shapes = kColourShapes; }
