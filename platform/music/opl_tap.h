// The OPL2 chip as the music player sees it: a forwarding chip in front of the emulator (or a
// silent chip) that watches every register write on its way. From the writes it keeps the
// equalizer's per-channel note starts, applies the music's fade-out, and hands every access
// to an optional tap (tests compare it with AdPlug's reference logs).
//
// OPL2 registers used here (AdLib programming guide):
//   40h + op  KSL (bits 6-7) and total level (bits 0-5, attenuation 0-63, 0.75 dB a step)
//   B0h + ch  key-on (bit 5), block and frequency high bits
//   BDh       rhythm mode (bit 5) and the five drum keys: bit 4 bass drum (channel 7),
//             bit 3 snare and bit 0 hi-hat (channel 8), bit 2 tom and bit 1 cymbal (channel 9)
//   C0h + ch  feedback, connection (bit 0: 1 additive, both operators heard)
// The operator offsets of channels 1-9 are 00h, 01h, 02h, 08h, 09h, 0Ah, 10h, 11h, 12h
// (modulator); the carrier is 3 higher.
#pragma once

#include <adplug/opl.h>

#include <array>
#include <cstdint>
#include <functional>

inline constexpr int kOplChannels = 9;
inline constexpr int kMaxFadeStep = 63;

// One access to the chip, in the form of AdPlug's reference logs.
struct OplEvent {
  enum class Kind : std::uint8_t { kInit, kWrite, kStep };
  Kind kind = Kind::kWrite;
  std::uint8_t reg = 0, value = 0;  // kWrite: what reached the chip
  bool song_playing = true;         // kStep: the player's answer after one step
  bool operator==(const OplEvent&) const = default;
};
using OplTapSink = std::function<void(const OplEvent&)>;

// min(15, (128 - M - C) div 8) for the modulator's and the carrier's total levels.
constexpr std::uint8_t NoteLevel(int modulator_tl, int carrier_tl) {
  const int level = (128 - modulator_tl - carrier_tl) / 8;
  return static_cast<std::uint8_t>(level < 15 ? level : 15);
}

// An attenuation after f of the fade's 63 steps: the loudness (63 - attenuation) scaled by
// (63 - f) / 63, rounded down.
constexpr std::uint8_t FadedAttenuation(int attenuation, int fade_step) {
  const int loudness = (63 - attenuation) * (kMaxFadeStep - fade_step) / kMaxFadeStep;
  return static_cast<std::uint8_t>(63 - loudness);
}

class OplTap : public Copl {
 public:
  // note_start(channel 0-8, level) runs on every key-on, with the level by NoteLevel.
  OplTap(Copl& chip, std::function<void(int, std::uint8_t)> note_start);

  void write(int reg, int val) override;
  void init() override;
  void update(short* buf, int samples) override { chip_.update(buf, samples); }

  void SetSink(OplTapSink sink) { sink_ = std::move(sink); }
  void Record(const OplEvent& event) const {
    if (sink_) sink_(event);
  }

  // Fade step 0 (none) to 63 (silent); rewrites the total levels that the fade concerns.
  void SetFadeStep(int fade_step);
  int FadeStep() const { return fade_step_; }

  // Every key off, then the chip reset: nothing sounds any more.
  void Silence();

  // The value last written to a chip register (after the fade).
  std::uint8_t ChipRegister(int reg) const { return chip_regs_[static_cast<std::size_t>(reg & 0xFF)]; }

 private:
  bool Fades(int channel, bool carrier) const;
  void WriteTotalLevel(int op_offset);
  void ToChip(int reg, std::uint8_t value);
  void KeyOnEdges(std::uint8_t old_value, int reg, std::uint8_t value);

  Copl& chip_;
  std::function<void(int, std::uint8_t)> note_start_;
  OplTapSink sink_;
  // The registers as the player wrote them (before the fade) and as the chip holds them.
  std::array<std::uint8_t, 256> player_regs_{};
  std::array<std::uint8_t, 256> chip_regs_{};
  int fade_step_ = 0;
};
