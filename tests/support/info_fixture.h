// Fixture for the info program's tests: the test clock, a fresh screen, keyboard, VGA and
// menu, and a record of the screen at every wait (what the user would see frame by frame).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include "info/main_menu.h"
#include "info/marquee.h"
#include "info/screen_effects.h"
#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/music_player.h"
#include "platform/screen.h"
#include "platform/vga.h"
#include "platform/wait.h"
#include "testing/clean_state_test.h"
#include "testing/test_clock.h"
#include "testing/music_by_hand.h"

struct Frame {
  std::int64_t at_ms = 0;        // when the wait began
  std::int64_t duration_ms = 0;  // how long the screen stood like this (0 for the last)
  std::array<std::uint8_t, kVideoBytes> video{};

  std::uint8_t Char(int x, int y) const { return video[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2)]; }
  std::uint8_t Attr(int x, int y) const { return video[static_cast<std::size_t>((y - 1) * 160 + (x - 1) * 2 + 1)]; }
  std::string Text(int x, int y, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(Char(x + i, y));
    return s;
  }
};

class InfoTest : public CleanStateTest {
 public:
  static inline std::vector<Frame> frames;
  // Runs at every wait, after the frame is taken (push keys from here).
  static inline std::function<void()> on_frame;

 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    UseTestClock(2026, 12, 22, 1, 0, 0);
    ResetLocalScreen();
    ResetKeyboard();
    ResetVga();
    ResetBiosVideo();
    ResetScreenEffects();
    ResetMainMenu();
    SetMarqueeStart();
    // The music stepped by hand: no thread, no sound device.
    ResetMusicPlayer();
    UseMusicByHand(false);
    frames.clear();
    on_frame = nullptr;
    SetPresentHook(&TakeFrame);
  }
  void TearDown() override {
    on_frame = nullptr;
    frames.clear();
    CleanStateTest::TearDown();
  }

  // Frames that stood exactly duration_ms (55: marquee steps, 50: key hint flashes, 30:
  // credits steps).
  static std::vector<Frame> FramesOf(std::int64_t duration_ms) {
    if (!frames.empty() && frames.back().duration_ms == 0)
      frames.back().duration_ms = SteadyMs() - frames.back().at_ms;
    std::vector<Frame> out;
    for (const Frame& f : frames)
      if (f.duration_ms == duration_ms) out.push_back(f);
    return out;
  }

 private:
  static void TakeFrame() {
    // A program waiting for a key the test never gives would wait for ever on the test clock.
    if (frames.size() > 200'000) throw std::runtime_error("the program waits for a key the test did not give");
    const std::int64_t now = SteadyMs();
    if (!frames.empty()) frames.back().duration_ms = now - frames.back().at_ms;
    Frame f;
    f.at_ms = now;
    std::copy(VideoMemory(), VideoMemory() + kVideoBytes, f.video.begin());
    frames.push_back(f);
    if (on_frame) on_frame();
  }
};
