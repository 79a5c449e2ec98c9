// Fixture for the info program's screens: InfoTest plus a fresh ANSI interpreter and
// speaker, and small readers of the screen by 1-based column and row.
#pragma once

#include <string>

#include "info/ansi_interpreter.h"
#include "info_fixture.h"
#include "platform/speaker.h"

class ScreensTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
    AnsiReset();
    ResetSpeaker();
  }
  void TearDown() override {
    AnsiReset();
    InfoTest::TearDown();
  }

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
