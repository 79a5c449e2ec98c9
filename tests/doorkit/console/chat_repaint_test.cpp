#include "doorkit/console/chat_repaint.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "doorkit/console/status_line.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "platform/screen.h"
#include "support/chat_fixture.h"

namespace {

using namespace chat_test;

class ChatRepaintTest : public ChatTest {
 protected:
  // Blank in attribute 7, with runs of each kind on the first two lines.
  static SavedChatScreen SmallScreen() {
    SavedChatScreen s;
    for (int i = 0; i < kChatScreenBytes; i += 2) {
      s.cells[i] = ' ';
      s.cells[i + 1] = 7;
    }
    auto put = [&s](int col, int row, std::uint8_t ch, std::uint8_t attr) {
      s.cells[(row * 80 + col) * 2] = ch;
      s.cells[(row * 80 + col) * 2 + 1] = attr;
    };
    put(0, 0, 'A', 7);
    put(1, 0, 'B', 7);
    put(2, 0, 'B', 7);
    for (int c = 3; c < 9; ++c) put(c, 0, 'x', 0x1E);
    for (int c = 9; c < 14; ++c) put(c, 0, ' ', 0x10);  // blanks on blue: no jump
    put(0, 1, '`', 7);
    put(1, 1, 0x0B, 7);  // ^K: would start a RemoteAccess code
    put(2, 1, 'X', 7);   // ... ^K X hangs up
    s.cursor_col = 4;
    s.cursor_row = 2;
    s.remote_attr = 0x1E;
    return s;
  }
};

TEST_F(ChatRepaintTest, RunsBecomeCharactersRepeatsAndJumps) {
  const std::vector<std::string> pieces = RepaintPieces(SmallScreen());
  ASSERT_GE(pieces.size(), 2u);
  EXPECT_EQ(pieces[0],
            "ABB`a30:`d120,6:`a16:`d32,5:`a7:`g81,1:`g1,1:`y2:"
            "`` X`g81,2:`g1,1:`y3:"
            "`g81,3:`g1,1:`y4:"
            "`g81,4:`g1,1:`y5:");
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) EXPECT_GT(pieces[i].size(), 100u) << i;
  // The last line stops before the very last cell, then colour and cursor as they were.
  std::string all;
  for (const std::string& p : pieces) all += p;
  const std::string tail = "`g81,22:`g1,1:`y23:`g80,23:`a30:`g5,3:";
  ASSERT_GE(all.size(), tail.size());
  EXPECT_EQ(all.substr(all.size() - tail.size()), tail);
}

TEST_F(ChatRepaintTest, ALineOfEqualCellsIsOneRepeat) {
  SavedChatScreen s = SmallScreen();
  for (int i = 0; i < kChatScreenBytes; i += 2) s.cells[i + 1] = 0x17;  // blue: no jumps
  std::string all;
  for (const std::string& p : RepaintPieces(s)) all += p;
  // A run never goes on past the end of its line.
  EXPECT_NE(all.find("`d32,80:"), std::string::npos);
  EXPECT_EQ(all.find("`d32,81:"), std::string::npos);
}

TEST_F(ChatRepaintTest, TheSysopsScreenIsDrawnAgainFromTheRepaintAndTheCallerGetsNoCode) {
  SavedChatScreen saved = SmallScreen();
  ForgetSent();
  RestoreChatScreen(saved);
  saved.cells[(80 + 1) * 2] = ' ';  // the control byte is shown as a blank
  for (int row = 0; row < 23; ++row)
    for (int col = 0; col < 80 && row * 80 + col < 23 * 80 - 1; ++col) {
      ASSERT_EQ(CellChar(col, row), saved.cells[(row * 80 + col) * 2]) << col << "," << row;
      const std::uint8_t attr = saved.cells[(row * 80 + col) * 2 + 1];
      // Blanks jumped over keep the cleared screen's colour: only their background shows.
      const std::uint8_t shown = CellChar(col, row) == ' ' && (attr & 0x70) == 0 ? 0x70 : 0xFF;
      ASSERT_EQ(CellAttr(col, row) & shown, attr & shown) << col << "," << row;
    }
  EXPECT_EQ(LocalScreen().cursor_col, 4);
  EXPECT_EQ(LocalScreen().cursor_row, 2);
  EXPECT_EQ(Session().RemoteAttr, 0x1E);
  EXPECT_EQ(TextAttr, 0x1E);
  EXPECT_TRUE(LoopbackDtr());  // ^K X did not hang up
  EXPECT_EQ(SentToCaller().find('\x0B'), std::string::npos);
  EXPECT_NE(SentToCaller().find("` X"), std::string::npos);
}

// A plain terminal follows no move and shows no colour: the sysop's screen is put back as it
// was kept, and the caller gets the lines down to the cursor as text, without a code.
TEST_F(ChatRepaintTest, APlainCallersScreenIsPutBackAsKeptAndTheCallerGetsPlainText) {
  Session().AnsiOn = false;
  Session().AvatarOn = false;
  SavedChatScreen saved = SmallScreen();
  for (int col = 0; col < 80; ++col) {  // a full line: its 80th character is left out
    saved.cells[(3 * 80 + col) * 2] = '=';
    saved.cells[(3 * 80 + col) * 2 + 1] = 0x09;
  }
  saved.cells[(4 * 80 + 2) * 2] = 'z';  // right of the cursor on its line
  saved.cursor_row = 4;
  ForgetSent();
  RestoreChatScreen(saved);
  EXPECT_TRUE(std::equal(saved.cells.begin(), saved.cells.end(), VideoMemory()));
  EXPECT_EQ(LocalScreen().cursor_col, 4);
  EXPECT_EQ(LocalScreen().cursor_row, 4);
  EXPECT_EQ(TextAttr, 0x1E);
  EXPECT_EQ(SentToCaller(), "\rABBxxxxxx\r\n` X\r\n\r\n" + std::string(79, '=') + "\r\n  z ");
  EXPECT_TRUE(LoopbackDtr());
}


// With the status area shown, a picture of 24 lines scrolls the sysop's window of 23 lines,
// while the caller's terminal keeps its first line and has the 24th below line 23. The
// screen kept for the repaint is the caller's, and its lines 24 and 25 go to the caller
// alone afterwards, in the caller's own codes.
struct CallerRowsCase {
  const char* name;
  bool avatar;
  std::string below;  // what the caller gets after the repaint
};

class ChatRepaintCallerRowsTest : public ChatRepaintTest, public ::testing::WithParamInterface<CallerRowsCase> {};

std::string RowOf(const std::uint8_t* cells, int row) {
  std::string text;
  for (int col = 0; col < 80; ++col) text += static_cast<char>(cells[(row * 80 + col) * 2]);
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST_P(ChatRepaintCallerRowsTest, WithTheStatusAreaTheCallersOwnLinesComeBack) {
  Session().AnsiOn = true;
  Session().AvatarOn = GetParam().avatar;
  Session().ExitInfoRecord.SetStatusPage(10);
  DoorStatusPage(1);
  DoorClrScr();
  for (int line = 1; line <= 24; ++line)
    DoorWrite("`a" + std::to_string(line == 24 ? 0x1E : 7) + ":Line " + std::to_string(line) +
              (line < 24 ? "\r\n" : ""));
  DoorWrite("`a7:");
  ASSERT_EQ(device_test::ScreenRow(1), "Line 2");  // the sysop's window scrolled

  const SavedChatScreen saved = SaveChatScreen();
  EXPECT_EQ(RowOf(saved.cells.data(), 0), "Line 1");
  EXPECT_EQ(RowOf(saved.cells.data(), 22), "Line 23");
  EXPECT_EQ(RowOf(saved.rows_below.data(), 0), "Line 24");
  EXPECT_EQ(saved.rows_below[1], 0x1E);
  EXPECT_EQ(saved.callers_cursor_row, 23);
  EXPECT_EQ(saved.cursor_row, 22);  // the sysop's window ends there

  ForgetSent();
  RestoreChatScreen(saved);
  EXPECT_EQ(device_test::ScreenRow(1), "Line 1");  // both screens show the caller's
  const std::string& sent = SentToCaller();
  ASSERT_GE(sent.size(), GetParam().below.size());
  EXPECT_EQ(sent.substr(sent.size() - GetParam().below.size()), GetParam().below);
}

INSTANTIATE_TEST_SUITE_P(
    Emulations, ChatRepaintCallerRowsTest,
    ::testing::Values(CallerRowsCase{"Ansi", false, "\x1B[24;1H\x1B[1;33;44mLine 24\x1B[0m\x1B[24;8H"},
                      CallerRowsCase{"Avatar", true,
                                     "\x16\x08\x18\x01\x16\x01\x1ELine 24\x16\x01\x07\x16\x08\x18\x08"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
