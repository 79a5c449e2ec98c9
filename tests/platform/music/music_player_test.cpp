// The music player over a silent chip stepped by hand: the channel levels by their rule,
// volume commands, the fade, the restart at the song's end, and MusicStop.
#include "platform/music/opl_tap.h"
#include "platform/music_player.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "support/hsc_module.h"
#include "testing/clean_state_test.h"
#include "testing/music_by_hand.h"

namespace {

constexpr std::uint8_t kNoteC4 = 4 * 12 + 1;
constexpr std::uint8_t kPause = 0x7F;

class MusicPlayerTest : public CleanStateTest {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    UseMusicByHand(false);
  }
  
  void Start(const HscModule& module) {
    module_ = module.Bytes();
    MusicStart(module_, 0);
  }
  static std::array<std::uint8_t, kStatusBlockBytes> Status() {
    std::array<std::uint8_t, kStatusBlockBytes> block{};
    MusicStatus(block.data());
    return block;
  }
  static std::uint8_t Level(int channel_1based) { return Status()[static_cast<std::size_t>(kStatusLevelBase + channel_1based)]; }
  static void Ticks(int n) {
    for (int i = 0; i < n; ++i) MusicTick();
  }
  // Ticks until the row has been played (speed 2: row r on tick 2r + 1 from the start).
  static void PlayThroughRow(int row) { Ticks(2 * row + 1); }

  std::vector<std::uint8_t> module_;
};

TEST_F(MusicPlayerTest, AllLevelsFFBeforeTheFirstNote) {
  Start(HscModule().Cell(0, 3, 4, kNoteC4));
  for (int tick = 0; tick < 6; ++tick) {  // rows 0 to 2
    for (int ch = 1; ch <= 9; ++ch) EXPECT_EQ(Level(ch), kLevelNone) << "tick " << tick << " channel " << ch;
    MusicTick();
  }
  MusicTick();  // row 3
  EXPECT_EQ(Level(5), 15);
  for (int ch : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_EQ(Level(ch), kLevelNone);
}

TEST_F(MusicPlayerTest, AFullNoteSinksOneStepATickAndEndsAtFF) {
  Start(HscModule().Cell(0, 0, 0, kNoteC4));
  MusicTick();
  EXPECT_EQ(Level(1), 15);
  for (int expected = 14; expected >= 0; --expected) {
    MusicTick();
    EXPECT_EQ(Level(1), expected);
  }
  MusicTick();
  EXPECT_EQ(Level(1), kLevelNone);
  Ticks(20);
  EXPECT_EQ(Level(1), kLevelNone);
}

struct LevelCase {
  int modulator_tl, carrier_tl;
  std::uint8_t level;
};

TEST_F(MusicPlayerTest, TheLevelComesFromBothTotalLevels) {
  const LevelCase cases[] = {{0, 0, 15}, {8, 0, 15}, {9, 0, 14}, {16, 16, 12}, {40, 20, 8}, {63, 0, 8}, {62, 63, 0}, {63, 63, 0}};
  for (const LevelCase& c : cases) {
    ResetMusicPlayer();
    UseMusicByHand(false);
    Start(HscModule().Instrument(2, c.modulator_tl, c.carrier_tl, false).Cell(0, 0, 2, kNoteC4));
    MusicTick();
    EXPECT_EQ(Level(3), c.level) << "M " << c.modulator_tl << " C " << c.carrier_tl;
  }
}

TEST_F(MusicPlayerTest, ANoteOffOrPauseSetsNothing) {
  Start(HscModule()
            .Cell(0, 0, 0, kNoteC4)
            .Cell(0, 1, 0, kPause)   // the note's key goes off: its level sinks on
            .Cell(0, 1, 1, kPause)); // a pause on a silent channel
  MusicTick();
  Ticks(2);
  EXPECT_EQ(Level(1), 13);
  EXPECT_EQ(Level(2), kLevelNone);
}

TEST_F(MusicPlayerTest, AChangeOfInstrumentOnlyIsNoNote) {
  Start(HscModule().Instrument(5, 0, 0, false).Cell(0, 0, 0, 0x80, 5));
  Ticks(3);
  EXPECT_EQ(Level(1), kLevelNone);
}

struct VolumeCase {
  const char* name;
  bool additive;
  std::uint8_t effect;
  std::uint8_t level;  // of the note after the command
};

TEST_F(MusicPlayerTest, VolumeCommandsGiveTheNextNotesLevel) {
  // The instrument starts at M 8, C 0 (level 15); the commands set levels of 4 x their digit.
  const VolumeCase cases[] = {
      {"carrier Ax", false, 0xA8, 11},         // C 32: (128 - 8 - 32) / 8
      {"modulator Bx", false, 0xBC, 10},       // M 48
      {"instrument Cx, FM", false, 0xC4, 13},  // carrier only: C 16
      {"instrument Cx, additive", true, 0xC4, 12},  // both: M 16, C 16
  };
  for (const VolumeCase& c : cases) {
    ResetMusicPlayer();
    UseMusicByHand(false);
    Start(HscModule().Instrument(0, 8, 0, c.additive).Cell(0, 0, 0, 0, c.effect).Cell(0, 1, 0, kNoteC4));
    PlayThroughRow(1);
    EXPECT_EQ(Level(1), c.level) << c.name;
  }
}

TEST_F(MusicPlayerTest, DrumsInRhythmModeCountAsNotesOfTheirChannels) {
  // Effect 05h switches to six voices and drums; channels 7-9 then key through BDh.
  Start(HscModule().Cell(0, 0, 0, 0, 0x05).Cell(0, 1, 6, kNoteC4).Cell(0, 1, 7, kNoteC4).Cell(0, 1, 8, kNoteC4));
  PlayThroughRow(1);
  EXPECT_EQ(Level(7), 15);
  EXPECT_EQ(Level(8), 15);
  EXPECT_EQ(Level(9), 15);
}

TEST_F(MusicPlayerTest, TheSongStartsAgainAfterItsLastOrder) {
  HscModule module(2);
  module.Order(0, 0).Order(1, 1).Cell(0, 0, 0, kNoteC4).Cell(1, 0, 1, kNoteC4);
  Start(module);
  Ticks(128);  // order 0
  EXPECT_EQ(Status()[kStatusOrder], 1);
  Ticks(128);  // order 1
  EXPECT_EQ(Status()[kStatusRestarts], 0);
  MusicTick();  // past the last order: order 0 row 0 again, channel 1's note
  EXPECT_EQ(Status()[kStatusOrder], 0);
  EXPECT_EQ(Status()[kStatusRestarts], 1);
  EXPECT_EQ(Level(1), 15);
  EXPECT_EQ(Status()[kStatusPlaying], 1);
}

TEST_F(MusicPlayerTest, AModuleAdPlugCannotReadPlaysNothing) {
  const std::vector<std::uint8_t> too_short(100, 0);
  MusicStart(too_short, 0);
  MusicTick();
  EXPECT_EQ(Status()[kStatusPlaying], 0);
  EXPECT_EQ(Level(1), kLevelNone);
}

// Total-level registers of channel 1 (operator offsets 00h and 03h) and 4 (08h, 0Bh).
constexpr int kModTl1 = 0x40, kCarTl1 = 0x43, kModTl4 = 0x48, kCarTl4 = 0x4B;

class MusicFadeTest : public MusicPlayerTest {
 protected:
  void SetUp() override {
    MusicPlayerTest::SetUp();
    // Channel 1 in FM (only its carrier is heard), channel 4 additive; KSL bits set on both.
    HscModule module;
    module.Instrument(0, 10, 0x40 | 20, false).Instrument(3, 0x80 | 30, 0xC0 | 5, true);
    for (int row = 0; row < 64; row += 4) module.Cell(0, row, 0, kNoteC4).Cell(0, row, 3, kNoteC4);
    Start(module);
    MusicTick();
  }
};

TEST_F(MusicFadeTest, EachVoiceFallsByItsShareAndIsSilentAfter63Ticks) {
  MusicFadeOut();
  EXPECT_EQ(MusicChipRegister(kCarTl1) & 0x3F, 20);  // not before the next tick
  for (int f = 1; f <= 63; ++f) {
    MusicTick();
    ASSERT_EQ(Status()[kStatusFadeStep], f);
    EXPECT_EQ(MusicChipRegister(kCarTl1) & 0x3F, FadedAttenuation(20, f)) << f;
    EXPECT_EQ(MusicChipRegister(kCarTl4) & 0x3F, FadedAttenuation(5, f)) << f;
    EXPECT_EQ(MusicChipRegister(kModTl4) & 0x3F, FadedAttenuation(30, f)) << f;
    EXPECT_EQ(MusicChipRegister(kModTl1), 10);  // FM: the modulator shapes the sound only
  }
  for (int reg : {kCarTl1, kCarTl4, kModTl4}) EXPECT_EQ(MusicChipRegister(reg) & 0x3F, 63) << std::hex << reg;
  // The KSL bits stay; playing goes on, and so do the bars.
  EXPECT_EQ(MusicChipRegister(kCarTl1) & 0xC0, 0x40);
  EXPECT_EQ(MusicChipRegister(kCarTl4) & 0xC0, 0xC0);
  EXPECT_EQ(MusicChipRegister(kModTl4) & 0xC0, 0x80);
  const std::uint8_t row_before = Status()[kStatusRow];
  Ticks(8);
  EXPECT_NE(Status()[kStatusRow], row_before);
  EXPECT_EQ(Status()[kStatusPlaying], 1);
  EXPECT_EQ(MusicChipRegister(kCarTl1) & 0x3F, 63);
}

TEST_F(MusicFadeTest, LevelsFollowTheModuleNotTheFade) {
  MusicFadeOut();
  Ticks(40);  // tick 41 plays row 20, a note
  EXPECT_EQ(Status()[kStatusFadeStep], 40);
  EXPECT_EQ(Level(1), NoteLevel(10, 20));
}

TEST_F(MusicPlayerTest, AVolumeCommandDuringTheFadeIsFadedToo) {
  Start(HscModule().Instrument(0, 10, 20, false).Cell(0, 1, 0, 0, 0xA2));
  MusicTick();
  MusicFadeOut();
  Ticks(2);  // fade step 2 when row 1 sets the carrier to 8
  EXPECT_EQ(MusicChipRegister(kCarTl1) & 0x3F, FadedAttenuation(8, 2));
}

TEST_F(MusicPlayerTest, StopSilencesTheChipAndHarmlessTwice) {
  ResetMusicPlayer();
  UseMusicByHand(true);
  Start(HscModule().Cell(0, 0, 0, kNoteC4).Cell(0, 0, 3, kNoteC4));
  std::vector<std::int16_t> sound(4410);
  MusicRender(sound.data(), sound.size());
  bool heard = false;
  for (std::int16_t s : sound) heard = heard || s != 0;
  EXPECT_TRUE(heard);

  MusicStop();
  EXPECT_EQ(Status()[kStatusPlaying], 0);
  for (int ch = 0; ch < 9; ++ch) EXPECT_EQ(MusicChipRegister(0xB0 + ch) & 0x20, 0);
  MusicRender(sound.data(), sound.size());
  for (std::int16_t s : sound) ASSERT_EQ(s, 0);
  MusicStop();
  MusicRelease();
  MusicRelease();
}

using MusicTapTest = CleanStateTest;

TEST_F(MusicTapTest, SeesInitWritesAndSteps) {
  ResetMusicPlayer();
  UseMusicByHand(false);
  std::vector<OplEvent> events;
  SetMusicTap([&](const OplEvent& e) { events.push_back(e); });
  const HscModule module = HscModule().Cell(0, 0, 2, kNoteC4);
  MusicStart(module.Bytes(), 0);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().kind, OplEvent::Kind::kInit);
  events.clear();
  MusicTick();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), (OplEvent{OplEvent::Kind::kStep, 0, 0, true}));
  bool key_on = false;
  for (const OplEvent& e : events) key_on = key_on || (e.kind == OplEvent::Kind::kWrite && e.reg == 0xB2 && (e.value & 0x20));
  EXPECT_TRUE(key_on);
  SetMusicTap(nullptr);
  ResetMusicPlayer();
}

}  // namespace
