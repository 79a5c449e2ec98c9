// The real halvorn's intro in a real terminal (tmux at 80x25) with the music on SDL's disk
// driver, which records what a sound card would have played: bars and banner move, a key
// leads to the menu, quitting fades the music during the credits and stops it, and a
// signal in the intro still ends the program in order.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/tmux_session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSampleRate = 44100;
using tmux_test::Lines;

class HalvornIntroInTmux : public tmux_test::TmuxTest {
 protected:
  void SetUp() override {
    TmuxTest::SetUp();
    if (IsSkipped()) return;
    wait_step_ = std::chrono::milliseconds(20);
    UseServer("halvorn_intro_test");
    dir_ = std::filesystem::path(::testing::TempDir()) / socket_;
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    TmuxTest::TearDown();
    std::filesystem::remove_all(dir_);
  }

  std::string Sound() const { return (dir_ / "sound.raw").string(); }
  std::string PidFile() const { return (dir_ / "pid").string(); }

  void Start() {
    const std::string binary = std::string(TUVO_BINARY_DIR) + "/halvorn";
    StartWithPid(80, 25, PidFile(),
                 "env -u COLORTERM SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + Sound() + "' '" + binary + "'");
  }
  int Pid() { return tmux_test::PidIn(PidFile()); }

  // The bar heights (0-15) of the nine channels as the screen shows them.
  std::vector<int> Bars() {
    const std::vector<std::string> lines = Lines(Screen());
    std::vector<int> heights(9, 0);
    if (lines.size() < 19) return heights;
    for (int ch = 1; ch <= 9; ++ch) {
      for (int row = 19; row >= 5; --row) {
        // "▐" starts a segment at column 8n - 3; each glyph is three bytes of UTF-8.
        const std::string& line = lines[static_cast<std::size_t>(row - 1)];
        std::size_t col = 0, at = 0;
        while (at < line.size() && col < static_cast<std::size_t>(8 * ch - 4)) {
          at += (static_cast<unsigned char>(line[at]) >= 0xE0) ? 3 : 1;
          ++col;
        }
        if (line.compare(at, 3, "▐") != 0) break;
        heights[static_cast<std::size_t>(ch - 1)] = 20 - row;
      }
    }
    return heights;
  }

  std::filesystem::path dir_;
};

double RmsDb(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return 10 * std::log10(sum / static_cast<double>(to - from) / (32768.0 * 32768.0) + 1e-12);
}

TEST_F(HalvornIntroInTmux, BarsMoveThenMenuThenCreditsWhileTheMusicFadesAndStops) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Screen().find("-----> Zuv RULεZ <-----") != std::string::npos; })) << Screen();
  // The bars follow the music: over a few seconds at least five channels show a bar and the
  // heights change.
  std::vector<bool> seen(9, false);
  std::vector<int> first = Bars(), last = first;
  bool changed = false;
  const auto until = Clock::now() + std::chrono::seconds(4);
  while (Clock::now() < until) {
    last = Bars();
    for (int ch = 0; ch < 9; ++ch) seen[static_cast<std::size_t>(ch)] = seen[static_cast<std::size_t>(ch)] || last[static_cast<std::size_t>(ch)] > 0;
    changed = changed || last != first;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  int channels_seen = 0;
  for (bool s : seen) channels_seen += s ? 1 : 0;
  EXPECT_GE(channels_seen, 5) << Screen();
  EXPECT_TRUE(changed);

  Keys("x");
  ASSERT_TRUE(WaitFor([&] { return Screen().find(".:.....QUiT......:.") != std::string::npos; })) << Screen();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // music behind the menu
  Keys("Up");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Keys("Enter");
  ASSERT_TRUE(WaitFor([&] { return Screen().find("EXIT=") != std::string::npos; })) << Screen();
  EXPECT_NE(Screen().find("EXIT=0"), std::string::npos);
  EXPECT_EQ(Lines(Screen())[0].substr(0, 33), "Coded By Dorvel... Docs By Ferrow");

  // What the sound card would have played: music, fading towards the end (the credits).
  std::ifstream in(Sound(), std::ios::binary);
  const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) | static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  ASSERT_GT(samples.size(), std::size_t{6 * kSampleRate});
  const double playing = RmsDb(samples, kSampleRate, 4 * kSampleRate);
  const double end = RmsDb(samples, samples.size() - kSampleRate / 4, samples.size());
  RecordProperty("playing_db", std::to_string(playing));
  RecordProperty("end_db", std::to_string(end));
  EXPECT_GT(playing, -30.0);
  EXPECT_LT(end, playing - 10.0);
}

TEST_F(HalvornIntroInTmux, ASignalDuringTheIntroEndsItWithZero) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Screen().find("-----> Zuv RULεZ <-----") != std::string::npos; })) << Screen();
  ASSERT_GT(Pid(), 0);
  kill(Pid(), SIGTERM);
  ASSERT_TRUE(WaitFor([&] { return Screen().find("EXIT=") != std::string::npos; })) << Screen();
  EXPECT_NE(Screen().find("EXIT=0"), std::string::npos) << Screen();
}

}  // namespace
