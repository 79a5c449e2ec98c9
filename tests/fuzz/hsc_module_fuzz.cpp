// A module through the check and, when it passes, a few hundred ticks of AdPlug's HSC
// player with the register tap: nothing may crash or read outside the player's tables.
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/music/hsc_check.h"
#include "platform/music_player.h"
#include "testing/music_by_hand.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  const std::span<const std::uint8_t> module(data, size);
  if (!HscModuleIsPlayable(module)) return 0;
  UseMusicByHand(false);
  MusicStart(module, 0);
  for (int tick = 0; tick < 300; ++tick) MusicTick();
  std::uint8_t status[kStatusBlockBytes];
  MusicStatus(status);
  for (int ch = 1; ch <= 9; ++ch) {
    const std::uint8_t level = status[kStatusLevelBase + ch];
    if (level > 15 && level != kLevelNone) __builtin_trap();  // a level is 0-15 or FFh
  }
  MusicStop();
  MusicRelease();
  return 0;
}
