/*
 * Judges a module from its raw bytes and refuses it at the first rule broken: size, then order
 * list, then pattern events. The size test must stay first, since the later indexing relies on it.
 * The module is not changed; the order list is adjusted in a local copy.
 */
#include "platform/music/hsc_check.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::size_t kInstrumentBytes = 128 * 12;
constexpr std::size_t kOrderBytes = 51;
constexpr std::size_t kHeaderBytes = kInstrumentBytes + kOrderBytes;  // 1587
constexpr std::size_t kPatternBytes = 64 * 9 * 2;
constexpr std::size_t kMaxBytes = kHeaderBytes + 50 * kPatternBytes + 1;
constexpr int kMaxPatternNumber = 0x31;
constexpr std::uint8_t kJump = 0x80;
constexpr std::uint8_t kEnd = 0xFF;
constexpr std::uint8_t kInstrumentChange = 0x80;

}  // namespace

bool HscModuleIsPlayable(std::span<const std::uint8_t> module) {
  if (module.size() < kHeaderBytes + kPatternBytes || module.size() > kMaxBytes) return false;
  const int patterns = static_cast<int>((module.size() - kHeaderBytes) / kPatternBytes);

  // The order list as the loader leaves it.
  std::array<std::uint8_t, kOrderBytes> order{};
  for (std::size_t i = 0; i < kOrderBytes; ++i) {
    const std::uint8_t entry = module[kInstrumentBytes + i];
    const int number = entry & 0x7F;
    // With 3 patterns, 02h and 82h stay while 03h and 83h become FFh. A jump that survives names
    // at most position 49, so its lookup below stays inside the 51 entries.
    order[i] = number > kMaxPatternNumber || number >= patterns ? kEnd : entry;
  }
  auto is_pattern = [](std::uint8_t entry) { return (entry & kJump) == 0; };
  // The end leads back to the first position, a jump to its target: both must be a pattern.
  if (!is_pattern(order[0])) return false;
  for (std::uint8_t entry : order)
    if (entry != kEnd && !is_pattern(entry) && !is_pattern(order[entry & 0x7F])) return false;

  // Covers whole patterns only, including those no order entry names.
  for (std::size_t at = kHeaderBytes; at + 1 < kHeaderBytes + static_cast<std::size_t>(patterns) * kPatternBytes; at += 2)
    if ((module[at] & kInstrumentChange) != 0 && module[at + 1] >= 128) return false;
  return true;
}
