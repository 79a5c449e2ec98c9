/*
 * Stands between the player and the OPL chip: passes register writes on, lowers volumes for a
 * fade, records what the chip gets and reports note starts. Two register images are kept, the
 * player's values and the chip's. Fades and note levels are worked out from the player's image, so
 * successive fade steps do not compound.
 */
#include "platform/music/opl_tap.h"

#include <utility>

namespace {

// Operators lie in blocks of eight offsets, three modulators followed by three carriers: channel 3
// has its modulator at 08h and its carrier at 0Bh.
constexpr std::array<int, kOplChannels> kModulatorOffset = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                            0x0A, 0x10, 0x11, 0x12};
constexpr int kCarrierDistance = 3;

constexpr int kRegTotalLevel = 0x40;
constexpr int kRegKeyOn = 0xB0;
constexpr int kRegRhythm = 0xBD;
constexpr int kRegConnection = 0xC0;
constexpr std::uint8_t kKeyOnBit = 0x20;
constexpr std::uint8_t kRhythmOnBit = 0x20;
constexpr std::uint8_t kLevelBits = 0x3F;
constexpr std::uint8_t kKslBits = 0xC0;
constexpr std::uint8_t kDepthBits = 0xC0;  // BDh: AM and vibrato depth

// Operator offset (0-15h) to its channel (0-8) and role; -1 for the unused offsets.
constexpr int ChannelOfOperator(int offset) {
  if (offset < 0 || offset > 0x15 || offset % 8 > 5) return -1;
  // Offset 0Bh gives 1 * 3 + 3 % 3 = channel 3.
  return (offset / 8) * 3 + (offset % 8) % 3;
}
constexpr bool IsCarrier(int offset) { return offset % 8 >= kCarrierDistance; }

// Drum key bits of BDh and the channel each one sounds on.
struct DrumKey {
  std::uint8_t bit;
  int channel;
};
// Drums sharing a channel must stay next to each other: KeyOnEdges compares only with the last
// channel started.
constexpr std::array<DrumKey, 5> kDrumKeys = {{{0x10, 6}, {0x08, 7}, {0x01, 7}, {0x04, 8}, {0x02, 8}}};

}  // namespace

OplTap::OplTap(Copl& chip, std::function<void(int, std::uint8_t)> note_start)
    : chip_(chip), note_start_(std::move(note_start)) {}

void OplTap::init() {
  player_regs_.fill(0);
  chip_regs_.fill(0);
  fade_step_ = 0;
  Record({OplEvent::Kind::kInit});
  chip_.init();
}

void OplTap::ToChip(int reg, std::uint8_t value) {
  chip_regs_[static_cast<std::size_t>(reg)] = value;
  chip_.write(reg, value);
  Record({OplEvent::Kind::kWrite, static_cast<std::uint8_t>(reg), value});
}

bool OplTap::Fades(int channel, bool carrier) const {
  if (carrier) return true;
  // A modulator is heard itself only in additive connection, or as a drum of its own.
  const bool additive = (player_regs_[static_cast<std::size_t>(kRegConnection + channel)] & 1) != 0;
  // Channel 6 is left out because the bass drum uses both operators as an ordinary pair.
  const bool own_drum = (player_regs_[kRegRhythm] & kRhythmOnBit) != 0 && channel >= 7;
  return additive || own_drum;
}

void OplTap::WriteTotalLevel(int op_offset) {
  const int reg = kRegTotalLevel + op_offset;
  const std::uint8_t value = player_regs_[static_cast<std::size_t>(reg)];
  std::uint8_t out = value;
  // Only the attenuation bits change; the key scaling bits pass through. A modulator that only
  // shapes the tone keeps its value, so the fade does not alter the timbre.
  if (fade_step_ > 0 && Fades(ChannelOfOperator(op_offset), IsCarrier(op_offset)))
    out = static_cast<std::uint8_t>((value & kKslBits) | FadedAttenuation(value & kLevelBits, fade_step_));
  ToChip(reg, out);
}

// Needs the old value as an argument because write has already stored the new one.
void OplTap::KeyOnEdges(std::uint8_t old_value, int reg, std::uint8_t value) {
  auto start = [this](int channel) {
    const int mod = kModulatorOffset[static_cast<std::size_t>(channel)];
    const int m = player_regs_[static_cast<std::size_t>(kRegTotalLevel + mod)] & kLevelBits;
    const int c = player_regs_[static_cast<std::size_t>(kRegTotalLevel + mod + kCarrierDistance)] & kLevelBits;
    if (note_start_) note_start_(channel, NoteLevel(m, c));
  };
  if (reg >= kRegKeyOn && reg < kRegKeyOn + kOplChannels) {
    if ((value & kKeyOnBit) != 0 && (old_value & kKeyOnBit) == 0) start(reg - kRegKeyOn);
  } else if (reg == kRegRhythm && (value & kRhythmOnBit) != 0) {
    // Going from 20h to 29h raises bits 08h and 01h, both on channel 7, which starts once.
    const auto rising = static_cast<std::uint8_t>(value & ~old_value);
    int last_started = -1;
    for (const DrumKey& drum : kDrumKeys) {
      if ((rising & drum.bit) != 0 && drum.channel != last_started) {
        start(drum.channel);
        last_started = drum.channel;
      }
    }
  }
}

void OplTap::write(int reg, int val) {
  // Keeps the register inside the 256 values that index the images.
  reg &= 0xFF;
  const auto value = static_cast<std::uint8_t>(val);
  const std::uint8_t old_value = player_regs_[static_cast<std::size_t>(reg)];
  player_regs_[static_cast<std::size_t>(reg)] = value;

  const int op_offset = reg - kRegTotalLevel;
  if (op_offset >= 0 && ChannelOfOperator(op_offset) >= 0) {
    WriteTotalLevel(op_offset);
  } else {
    ToChip(reg, value);
    // A change of connection or rhythm mode changes which operators the fade concerns.
    if (fade_step_ > 0 && ((reg >= kRegConnection && reg < kRegConnection + kOplChannels) || reg == kRegRhythm)) {
      // Carriers fade in either mode, so only modulators are written again, after the new mode has
      // reached the chip.
      for (int ch = 0; ch < kOplChannels; ++ch) WriteTotalLevel(kModulatorOffset[static_cast<std::size_t>(ch)]);
    }
  }
  KeyOnEdges(old_value, reg, value);
}

void OplTap::SetFadeStep(int fade_step) {
  fade_step_ = fade_step < 0 ? 0 : fade_step > kMaxFadeStep ? kMaxFadeStep : fade_step;
  for (int mod : kModulatorOffset) {
    WriteTotalLevel(mod);
    WriteTotalLevel(mod + kCarrierDistance);
  }
}

// Keys are released through write, so the releases are recorded too. init must come last, as it
// clears the register values the releases are built from; it also ends the fade.
void OplTap::Silence() {
  for (int ch = 0; ch < kOplChannels; ++ch) {
    const int reg = kRegKeyOn + ch;
    write(reg, player_regs_[static_cast<std::size_t>(reg)] & ~kKeyOnBit);
  }
  write(kRegRhythm, player_regs_[kRegRhythm] & kDepthBits);  // drums off
  init();
}
