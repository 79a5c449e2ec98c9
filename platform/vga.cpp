#include "platform/vga.h"

namespace {

std::array<DacColour, 256> MakeDefaultPalette() {
  std::array<DacColour, 256> dac{};
  // Registers 0-63: the EGA-compatible colours, two bits per component (rgbRGB).
  for (int i = 0; i < 64; ++i) {
    auto component = [i](int high_bit, int low_bit) {
      return static_cast<std::uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
    };
    dac[static_cast<std::size_t>(i)] = {component(2, 5), component(1, 4), component(0, 3)};
  }
  return dac;
}

std::array<DacColour, 256> g_dac = MakeDefaultPalette();

// The attribute controller's palette registers after a mode 3 set.
constexpr std::array<std::uint8_t, 16> kTextPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                       56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

std::array<DacColour, 256>& DacRegisters() { return g_dac; }

void LoadDefaultDacPalette() { g_dac = MakeDefaultPalette(); }

std::uint8_t DacIndexOfTextColour(int colour) { return kTextPalette[static_cast<std::size_t>(colour & 15)]; }

DacColour TextColourRgb(int colour) { return g_dac[DacIndexOfTextColour(colour)]; }
