// The VGA's colour registers and input status as the text screen uses them.
//
// Colour path: a text colour (0-15) goes through the attribute controller's palette to a
// DAC register (colour 6 to register 20, colours 8-15 to 56-63, the rest to their own
// number); the DAC's 256 registers hold three 6-bit components (red, green, blue, 0-63).
// The presenter draws every cell through TextColourRgb, so a change to the DAC is seen.
//
// Ports (one short handler each in vga.cpp):
//   3C7h write  DAC read index: the register that the next data reads come from
//   3C8h write  DAC write index: the register that the next data writes go to
//   3C9h r/w    DAC data: three accesses a register (red, green, blue); after the third
//               the index moves on to the next register (255 wraps to 0)
//   3DAh read   input status 1: bit 3 is 1 while a vertical retrace is under way (70 times
//               a second in text mode, on the platform clock)
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr std::uint16_t kPortDacReadIndex = 0x3C7;
inline constexpr std::uint16_t kPortDacWriteIndex = 0x3C8;
inline constexpr std::uint16_t kPortDacData = 0x3C9;
inline constexpr std::uint16_t kPortInputStatus = 0x3DA;
inline constexpr std::uint8_t kStatusVerticalRetrace = 0x08;

inline constexpr int kRetracesPerSecond = 70;

struct DacColour {
  std::uint8_t r, g, b;  // 0-63
  bool operator==(const DacColour&) const = default;
};

std::array<DacColour, 256>& DacRegisters();
// The default palette that a video mode set loads: the EGA-compatible 64 colours in
// registers 0-63, black above.
void LoadDefaultDacPalette();
// The DAC register that a text colour (0-15) shows through.
std::uint8_t DacIndexOfTextColour(int colour);
// The colour that a text colour shows now, through the palette and the DAC.
DacColour TextColourRgb(int colour);
void TextColoursRgb(std::array<DacColour, 16>& colours);  // all 16 at once

// Port access (IN and OUT of the PC). Ports other than the four above read as FFh and
// ignore writes.
void PortOut(std::uint16_t port, std::uint8_t value);
std::uint8_t PortIn(std::uint16_t port);

// Sleeps until input status bit 3 next changes (a retrace begins or ends). Never spins; on
// the test clock the clock moves on to that moment.
void SleepUntilRetraceChange();
// Sleeps until the retrace under way, or else the next one, has ended: one sleep where
// waiting for each change would take two.
void SleepUntilRetraceEnd();

// One port access, as an observer sees it.
struct PortAccess {
  std::uint16_t port;
  std::uint8_t value;
  bool write;
  std::int64_t at_ms;  // SteadyMs of the access
  bool operator==(const PortAccess&) const = default;
};
// Called on every port access (nullptr: none); the tests' recorder is one.
using PortAccessObserver = void (*)(const PortAccess&);
void SetPortAccessObserver(PortAccessObserver observer);

// Default palette, indexes and counters as after power-on; no observer.
void ResetVga();
