// The intro: music started, bars and banner until a key, one key character taken, the
// screen closed with the music playing on; and the intro's own music.
#include "info/intro.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "info/equalizer.h"
#include "info/intro_music.h"
#include "support/info_fixture.h"
#include "platform/music_player.h"
#include "testing/clean_state_test.h"
#include "testing/scripted_keys.h"
#include "testing/music_by_hand.h"

using namespace std::literals;

namespace {

class IntroTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
  }
  static std::array<std::uint8_t, kStatusBlockBytes> Status() {
    std::array<std::uint8_t, kStatusBlockBytes> block{};
    MusicStatus(block.data());
    return block;
  }
};

constexpr int kBannerX = 29, kBannerY = 23;

TEST_F(IntroTest, BannerCyclesFromWhiteUntilAKeyAndTheMusicPlaysOn) {
  int frames_with_banner = 0;
  on_frame = [&] {
    if (frames.back().Char(kBannerX, kBannerY) != '-') return;
    // The player ticks on its own; here a tick every few frames is enough to move the bars.
    if (++frames_with_banner % 4 == 0) MusicTick();
    if (frames_with_banner == 200) PushLocalKeys("\0\x48"sv);
  };
  ShowIntro();
  on_frame = nullptr;

  std::vector<std::uint8_t> colours;
  bool bars_seen = false;
  for (const Frame& f : frames) {
    if (f.Char(kBannerX, kBannerY) != '-') continue;
    EXPECT_EQ(f.Text(kBannerX, kBannerY, 23), "-----> Zuv RUL\xEEZ <-----");
    const std::uint8_t attr = f.Attr(kBannerX, kBannerY);
    if (colours.empty() || colours.back() != attr) colours.push_back(attr);
    for (int k = 1; k <= kBarSegments; ++k)
      for (int ch = 1; ch <= 9; ++ch) bars_seen = bars_seen || f.Char(BarColumn(ch) + 1, SegmentRow(k)) == 0xDB;
  }
  ASSERT_GE(colours.size(), 6u);
  for (std::size_t i = 0; i < colours.size(); ++i) EXPECT_EQ(colours[i], (std::array<std::uint8_t, 3>{15, 7, 8})[i % 3]) << i;
  EXPECT_TRUE(bars_seen);

  // The NUL was read; the scan code waits for the menu. The screen is closed, music on.
  ASSERT_TRUE(LocalKeyPressed());
  EXPECT_EQ(LocalReadKey(), 0x48);
  EXPECT_EQ(RowText(kBannerY).find('-'), std::string_view::npos);
  EXPECT_EQ(Status()[kStatusPlaying], 1);
  EXPECT_EQ(LocalScreen().cursor_shape & kHiddenCursorShape, kHiddenCursorShape);
}

TEST_F(IntroTest, AKeyWaitingAtTheStartStillShowsOneRound) {
  PushLocalKeys("x");
  ShowIntro();
  int banner_frames = 0;
  for (const Frame& f : frames) banner_frames += f.Char(kBannerX, kBannerY) == '-' ? 1 : 0;
  EXPECT_GT(banner_frames, 0);
  EXPECT_FALSE(LocalKeyPressed());
}

using IntroMusicTest = CleanStateTest;

// The module as it plays: every one of the nine bars moves, the song starts again after its
// order list, and the emulator's output does not clip.
TEST_F(IntroMusicTest, AllNineChannelsPlayAndTheSongLoops) {
  ResetMusicPlayer();
  UseMusicByHand(true);
  MusicStart(IntroMusic(), 0);
  std::array<bool, 10> moved{};
  std::vector<std::int16_t> samples(kMusicSampleRate / 10);
  std::uint8_t status[kStatusBlockBytes];
  int clipped = 0;
  double sum = 0;
  std::size_t count = 0;
  for (int chunk = 0; chunk < 10 * 600; ++chunk) {  // at most ten minutes
    MusicRender(samples.data(), samples.size());
    for (std::int16_t s : samples) {
      clipped += (s == 32767 || s == -32768) ? 1 : 0;
      sum += static_cast<double>(s) * s;
    }
    count += samples.size();
    MusicStatus(status);
    for (int ch = 1; ch <= 9; ++ch) moved[static_cast<std::size_t>(ch)] = moved[static_cast<std::size_t>(ch)] || status[kStatusLevelBase + ch] <= 15;
    if (status[kStatusRestarts] > 0) break;
  }
  EXPECT_EQ(status[kStatusRestarts], 1);
  for (int ch = 1; ch <= 9; ++ch) EXPECT_TRUE(moved[static_cast<std::size_t>(ch)]) << "channel " << ch;
  EXPECT_EQ(clipped, 0);
  const double rms_db = 10 * std::log10(sum / static_cast<double>(count) / (32768.0 * 32768.0));
  EXPECT_GT(rms_db, -30.0);  // well audible
  RecordProperty("song_seconds", std::to_string(count / kMusicSampleRate));
  RecordProperty("rms_db", std::to_string(rms_db));
  ResetMusicPlayer();
}

}  // namespace
