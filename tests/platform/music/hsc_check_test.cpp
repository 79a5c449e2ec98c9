// The module check in front of AdPlug's HSC player: what would make the player read outside
// its tables is refused, and a refused module plays nothing.
#include "platform/music/hsc_check.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/music_player.h"
#include "support/hsc_module.h"
#include "testing/clean_state_test.h"
#include "testing/music_by_hand.h"

namespace {

// The change edits a module of two patterns whose order list already plays pattern 0 and then 1.
struct CheckCase {
  const char* name;
  std::function<void(HscModule&)> change;
  bool playable;
};

using HscCheckTest = CleanStateTest;

TEST_F(HscCheckTest, RefusesWhatTheHscPlayerWouldReadOutsideItsTables) {
  // An order entry below 0x80 names a pattern, and 0x80 | n jumps to position n; with two patterns
  // only 0 and 1 exist. Entries 1 and 2 jumping to each other never reach a pattern, so that song
  // is refused. In a cell, 0x80 in the note's place makes the effect byte an instrument number.
  // The refused 128 sits in the last row and channel of the last pattern, so the check has to scan
  // every cell.
  const CheckCase cases[] = {
      {"one pattern, played once", [](HscModule&) {}, true},
      {"a jump to a pattern's position", [](HscModule& m) { m.Order(1, 1).Order(2, 0x80 | 1); }, true},
      {"an entry beyond the patterns ends the song", [](HscModule& m) { m.Order(1, 7); }, true},
      {"instrument change to 127", [](HscModule& m) { m.Cell(0, 5, 3, 0x80, 127); }, true},
      {"a note with any effect", [](HscModule& m) { m.Cell(0, 5, 3, 0x30, 0xFF); }, true},
      {"a jump to itself", [](HscModule& m) { m.Order(0, 0x80); }, false},
      {"a jump to a jump", [](HscModule& m) { m.Order(1, 0x80 | 2).Order(2, 0x80 | 1); }, false},
      {"a jump beyond the patterns ends the song", [](HscModule& m) { m.Order(1, 0x80 | 2); }, true},
      // Behind the end, but a position jump (effect Dx) reaches any entry.
      {"a jump to the end", [](HscModule& m) { m.Order(1, 0xFF).Order(2, 0x80 | 1); }, false},
      {"the first entry is the end", [](HscModule& m) { m.Order(0, 0xFF); }, false},
      {"the first entry beyond the patterns", [](HscModule& m) { m.Order(0, 9); }, false},
      {"instrument change to 128", [](HscModule& m) { m.Cell(1, 63, 8, 0x80, 128); }, false},
  };
  for (const CheckCase& c : cases) {
    HscModule module(2);
    module.Order(0, 0).Order(1, 1);
    c.change(module);
    EXPECT_EQ(HscModuleIsPlayable(module.Bytes()), c.playable) << c.name;
  }
}

TEST_F(HscCheckTest, SizesAsAdPlugLoadsThem) {
  const std::vector<std::uint8_t> module = HscModule(1).Bytes();
  EXPECT_TRUE(HscModuleIsPlayable(module));
  EXPECT_FALSE(HscModuleIsPlayable(std::span(module).first(module.size() - 1)));
  // Fifty patterns and one spare byte are still accepted; a second spare byte is too much.
  std::vector<std::uint8_t> longest = HscModule(50).Bytes();
  longest.push_back(0);  // a trailing byte
  EXPECT_TRUE(HscModuleIsPlayable(longest));
  longest.push_back(0);
  EXPECT_FALSE(HscModuleIsPlayable(longest));
}

TEST_F(HscCheckTest, ARefusedModulePlaysNothing) {
  ResetMusicPlayer();
  UseMusicByHand(false);
  // The first entry jumps to itself, so the check refuses the module. The note in the first cell
  // would give channel 1 a level if the song were played after all.
  const HscModule module = HscModule().Order(0, 0x80).Cell(0, 0, 0, 0x31);
  MusicStart(module.Bytes(), 0);
  for (int i = 0; i < 10; ++i) MusicTick();
  std::uint8_t status[kStatusBlockBytes];
  MusicStatus(status);
  EXPECT_EQ(status[kStatusPlaying], 0);
  EXPECT_EQ(status[kStatusLevelBase + 1], kLevelNone);
  ResetMusicPlayer();
}

}  // namespace
