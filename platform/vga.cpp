// The VGA DAC and input status register, in-process.
//
// Register layout kept here (one global, g_vga):
//   dac[256]          three 6-bit components each
//   read_index        register the next 3C9h read comes from (set by OUT 3C7h)
//   read_component    0 red, 1 green, 2 blue of that register
//   write_index       register the next 3C9h write goes to (set by OUT 3C8h)
//   write_component   0 red, 1 green, 2 blue
//   pending[3]        the components written so far: the DAC takes a register's new colour
//                     only with its third component, as the hardware does
// Input status bit 3 is derived from the platform clock: a vertical retrace starts every
// 1/70 s and lasts the first 2 ms of its frame.
#include "platform/vga.h"

#include "platform/clock.h"
#include "platform/wait.h"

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

// The attribute controller's palette registers after a mode 3 set.
constexpr std::array<std::uint8_t, 16> kTextPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                       56, 57, 58, 59, 60, 61, 62, 63};

struct VgaState {
  std::array<DacColour, 256> dac = MakeDefaultPalette();
  std::uint8_t read_index = 0;
  int read_component = 0;
  std::uint8_t write_index = 0;
  int write_component = 0;
  std::array<std::uint8_t, 3> pending{};
  PortAccessObserver observer = nullptr;
};

VgaState g_vga;

// Phase of a moment inside its frame, in 1/70000 s: a frame is 1000 units.
constexpr std::int64_t kFrameUnits = 1000;
constexpr std::int64_t kRetraceUnits = 2 * kRetracesPerSecond;  // the first 2 ms

bool InRetrace(std::int64_t ms) {
  return (ms * kRetracesPerSecond) % kFrameUnits < kRetraceUnits;
}

std::uint8_t& Component(DacColour& c, int which) { return which == 0 ? c.r : which == 1 ? c.g : c.b; }

void OutDacReadIndex(std::uint8_t value) {
  g_vga.read_index = value;
  g_vga.read_component = 0;
}

void OutDacWriteIndex(std::uint8_t value) {
  g_vga.write_index = value;
  g_vga.write_component = 0;
}

void OutDacData(std::uint8_t value) {
  g_vga.pending[static_cast<std::size_t>(g_vga.write_component)] = value & 0x3F;
  if (++g_vga.write_component < 3) return;
  g_vga.dac[g_vga.write_index] = {g_vga.pending[0], g_vga.pending[1], g_vga.pending[2]};
  g_vga.write_component = 0;
  ++g_vga.write_index;  // wraps at 255 as an 8-bit register does
}

std::uint8_t InDacData() {
  const std::uint8_t value = Component(g_vga.dac[g_vga.read_index], g_vga.read_component);
  if (++g_vga.read_component == 3) {
    g_vga.read_component = 0;
    ++g_vga.read_index;
  }
  return value;
}

std::uint8_t InInputStatus() { return InRetrace(SteadyMs()) ? kStatusVerticalRetrace : 0; }

void Record(std::uint16_t port, std::uint8_t value, bool write) {
  if (g_vga.observer != nullptr) g_vga.observer({port, value, write, SteadyMs()});
}

}  // namespace

std::array<DacColour, 256>& DacRegisters() { return g_vga.dac; }

void LoadDefaultDacPalette() { g_vga.dac = MakeDefaultPalette(); }

std::uint8_t DacIndexOfTextColour(int colour) { return kTextPalette[static_cast<std::size_t>(colour & 15)]; }

DacColour TextColourRgb(int colour) { return g_vga.dac[DacIndexOfTextColour(colour)]; }

void TextColoursRgb(std::array<DacColour, 16>& colours) {
  for (std::size_t i = 0; i < 16; ++i) colours[i] = g_vga.dac[kTextPalette[i]];
}

void PortOut(std::uint16_t port, std::uint8_t value) {
  Record(port, value, true);
  switch (port) {
    case kPortDacReadIndex: OutDacReadIndex(value); break;
    case kPortDacWriteIndex: OutDacWriteIndex(value); break;
    case kPortDacData: OutDacData(value); break;
    default: break;
  }
}

std::uint8_t PortIn(std::uint16_t port) {
  std::uint8_t value = 0xFF;
  switch (port) {
    case kPortDacData: value = InDacData(); break;
    case kPortInputStatus: value = InInputStatus(); break;
    case kPortDacWriteIndex: value = g_vga.write_index; break;
    default: break;
  }
  Record(port, value, false);
  return value;
}

void SleepUntilRetraceChange() {
  const std::int64_t now = SteadyMs();
  const bool state = InRetrace(now);
  std::int64_t at = now + 1;
  while (InRetrace(at) == state) ++at;  // at most one frame of arithmetic, no waiting
  SleepMs(static_cast<int>(at - now));
}

void SetPortAccessObserver(PortAccessObserver observer) { g_vga.observer = observer; }

void SleepUntilRetraceEnd() {
  const std::int64_t now = SteadyMs();
  std::int64_t at = now + 1;
  if (!InRetrace(now)) {
    while (!InRetrace(at)) ++at;  // the next retrace begins
  }
  while (InRetrace(at)) ++at;  // and ends: at most a frame and a half of arithmetic
  SleepMs(static_cast<int>(at - now));
}

void ResetVga() { g_vga = VgaState{}; }
