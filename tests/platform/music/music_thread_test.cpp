// The music player on its own: a tick thread when there is no sound device, SDL's callback
// with one (the dummy driver here). Real time passes, so the waits are generous and nothing
// depends on how fast the ticks come.
#include "platform/music_player.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/hsc_module.h"
#include "testing/clean_state_test.h"

namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t TicksPlayed() {
  std::uint8_t status[kStatusBlockBytes];
  MusicStatus(status);
  return static_cast<std::uint32_t>(status[kStatusTicks] | status[kStatusTicks + 1] << 8 |
                                    status[kStatusTicks + 2] << 16 | status[kStatusTicks + 3] << 24);
}

// Polls the status block the way the equalizer does until the player has made n ticks.
bool WaitForTicks(std::uint32_t n) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (TicksPlayed() < n) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

struct DriverCase {
  const char* driver;  // SDL_AUDIODRIVER
  MusicOutput output;
};

class MusicThreadTest : public CleanStateTest, public ::testing::WithParamInterface<DriverCase> {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    const char* old = std::getenv("SDL_AUDIODRIVER");
    if (old != nullptr) saved_ = old;
    had_ = old != nullptr;
    setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
    ResetMusicPlayer();
  }
  void TearDown() override {
    if (had_) {
      setenv("SDL_AUDIODRIVER", saved_.c_str(), 1);
    } else {
      unsetenv("SDL_AUDIODRIVER");
    }
    CleanStateTest::TearDown();
  }
  std::string saved_;
  bool had_ = false;
};

TEST_P(MusicThreadTest, PlaysByItselfFadesAndStops) {
  HscModule module;
  for (int row = 0; row < 64; row += 2)
    for (int ch = 0; ch < 9; ++ch) module.Cell(0, row, ch, static_cast<std::uint8_t>(4 * 12 + 1 + ch));
  MusicStart(module.Bytes(), 0);
  EXPECT_TRUE(MusicRunning());
  std::uint8_t status[kStatusBlockBytes];
  MusicStatus(status);
  EXPECT_EQ(status[kStatusOutput], static_cast<std::uint8_t>(GetParam().output));
  ASSERT_TRUE(WaitForTicks(4));
  MusicStatus(status);
  for (int ch = 1; ch <= 9; ++ch) EXPECT_LE(status[kStatusLevelBase + ch], 15) << ch;

  MusicFadeOut();
  const std::uint32_t at_fade = TicksPlayed();
  ASSERT_TRUE(WaitForTicks(at_fade + 3));
  MusicStatus(status);
  EXPECT_GE(status[kStatusFadeStep], 2);
  EXPECT_EQ(status[kStatusPlaying], 1);

  MusicStop();
  EXPECT_FALSE(MusicRunning());
  const std::uint32_t at_stop = TicksPlayed();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // several ticks' worth
  EXPECT_EQ(TicksPlayed(), at_stop);
  for (int ch = 0; ch < 9; ++ch) EXPECT_EQ(MusicChipRegister(0xB0 + ch) & 0x20, 0);
  MusicRelease();
}

INSTANTIATE_TEST_SUITE_P(Drivers, MusicThreadTest,
                         ::testing::Values(DriverCase{"no-such-driver", MusicOutput::kTickThread},
                                           DriverCase{"dummy", MusicOutput::kSoundDevice}),
                         [](const auto& info) { return std::string(info.param.output == MusicOutput::kTickThread ? "NoSoundDevice" : "DummySoundDevice"); });

}  // namespace
