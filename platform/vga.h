// The VGA's colour registers as the text screen uses them: the attribute controller's
// palette maps the 16 text colours to DAC registers (colour 6 to register 20, colours 8-15
// to 56-63, the rest to their own number), and the 256 DAC registers hold three 6-bit
// components each. Ports: 3C7h read index, 3C8h write index, 3C9h data (three accesses a
// register), 3DAh input status (bit 3: vertical retrace, 70 times a second).
#pragma once

#include <array>
#include <cstdint>

struct DacColour {
  std::uint8_t r, g, b;  // 0-63
  bool operator==(const DacColour&) const = default;
};

std::array<DacColour, 256>& DacRegisters();
// The default palette that a video mode set loads.
void LoadDefaultDacPalette();
// The DAC register that a text colour (0-15) shows through.
std::uint8_t DacIndexOfTextColour(int colour);
// The colour that a text colour shows now, through the palette and the DAC.
DacColour TextColourRgb(int colour);
