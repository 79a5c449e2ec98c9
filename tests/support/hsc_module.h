// Small HSC-Tracker modules for tests, byte by byte: 128 instruments of 12 bytes, an order
// list of 51 bytes (FFh ends it), then patterns of 64 rows by 9 channels, two bytes a cell
// (note, effect). Note n plays octave (n - 1) div 12, semitone (n - 1) mod 12; 7Fh pauses;
// a note byte with bit 7 set changes the channel's instrument to the effect byte.
#pragma once

#include <cstdint>
#include <vector>

class HscModule {
 public:
  static constexpr int kInstrumentBytes = 12;
  static constexpr int kOrderBytes = 51;
  static constexpr int kPatternBytes = 64 * 9 * 2;
  static constexpr int kHeaderBytes = 128 * kInstrumentBytes + kOrderBytes;

  // Instrument byte offsets.
  static constexpr int kCarrierLevel = 2;     // KSL and total level of the carrier
  static constexpr int kModulatorLevel = 3;
  static constexpr int kConnection = 8;       // C0h: feedback, bit 0 additive

  explicit HscModule(int patterns = 1) : bytes_(kHeaderBytes + kPatternBytes * patterns, 0) {
    for (int i = 0; i < kOrderBytes; ++i) bytes_[128 * kInstrumentBytes + i] = 0xFF;
    Order(0, 0);
    // Every instrument audible by default: a fast attack, sustained.
    for (int i = 0; i < 128; ++i) Instrument(i, 0, 0, false);
  }

  // An instrument by its levels (0 loudest, 63 silent; KSL in bits 6-7 as the chip takes
  // them) and connection.
  HscModule& Instrument(int index, int modulator_tl, int carrier_tl, bool additive) {
    std::uint8_t* ins = &bytes_[static_cast<std::size_t>(index * kInstrumentBytes)];
    const std::uint8_t values[kInstrumentBytes] = {
        0x01, 0x01, Stored(carrier_tl), Stored(modulator_tl),
        0xF2, 0xF2, 0x54, 0x54, static_cast<std::uint8_t>(additive ? 1 : 0), 0, 0, 0};
    for (int i = 0; i < kInstrumentBytes; ++i) ins[i] = values[i];
    return *this;
  }
  HscModule& Order(int position, int pattern) {
    bytes_[static_cast<std::size_t>(128 * kInstrumentBytes + position)] = static_cast<std::uint8_t>(pattern);
    return *this;
  }
  // channel 0-8, row 0-63.
  HscModule& Cell(int pattern, int row, int channel, std::uint8_t note, std::uint8_t effect = 0) {
    const std::size_t at = kHeaderBytes + static_cast<std::size_t>(pattern) * kPatternBytes +
                           static_cast<std::size_t>(row * 9 + channel) * 2;
    bytes_[at] = note;
    bytes_[at + 1] = effect;
    return *this;
  }

  const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

 private:
  // AdPlug's loader flips bit 7 of a level byte whose bit 6 is set: stored the other way.
  static std::uint8_t Stored(int level) { return static_cast<std::uint8_t>(level ^ ((level & 0x40) << 1)); }

  std::vector<std::uint8_t> bytes_;
};
