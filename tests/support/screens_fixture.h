// Fixture for the info program's screens: InfoTest plus a fresh ANSI interpreter and
// speaker, and small readers of the screen by 1-based column and row.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "info/ansi_interpreter.h"
#include "info_fixture.h"
#include "platform/speaker.h"
#include "testing/scripted_keys.h"

// The 4000 bytes of video memory at one moment.
using Video = std::array<std::uint8_t, kVideoBytes>;

class ScreensTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
  }
  void TearDown() override {
    InfoTest::TearDown();
  }

  static Video CurrentVideo() {
    Video v;
    std::copy(VideoMemory(), VideoMemory() + kVideoBytes, v.begin());
    return v;
  }

  // Gives the program the keys one at a time, each when it waits with nothing queued. Just
  // before each key the screen is kept in shown (shown[i]: the screen key i was given on)
  // and before_each runs.
  void FeedKeys(std::vector<std::string> keys, std::function<void()> before_each = {}) {
    auto remaining = std::make_shared<std::deque<std::string>>(keys.begin(), keys.end());
    on_frame = [this, remaining, before_each] {
      if (remaining->empty() || LocalKeyPressed()) return;
      shown.push_back(CurrentVideo());
      if (before_each) before_each();
      PushLocalKeys(remaining->front());
      remaining->pop_front();
    };
  }
  std::vector<Video> shown;

  static std::uint8_t CharAt(int x, int y) { return CellChar(x - 1, y - 1); }
  static std::uint8_t AttrAt(int x, int y) { return CellAttr(x - 1, y - 1); }
  static std::string TextAt(int x, int y, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(CharAt(x + i, y));
    return s;
  }
  // Column and row of the cursor, 1-based.
  static std::pair<int, int> Cursor() { return {LocalScreen().cursor_col + 1, LocalScreen().cursor_row + 1}; }
  // Fills the whole screen with one character in one attribute.
  static void FillScreen(std::uint8_t ch, std::uint8_t attr) {
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenColumns; ++c) PutCell(c, r, ch, attr);
  }
};
