#include "doorkit/terminal/local_ansi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/session/session.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/screen.h"
#include "testing/clean_state_test.h"
#include "testing/state_reset.h"

namespace {

class LocalAnsiTest : public CleanStateTest {
 protected:
    static void Write(std::string_view bytes) {
    for (char c : bytes) LocalAnsiWrite(static_cast<std::uint8_t>(c));
  }
  static void ExpectCursor(int x, int y) {
    EXPECT_EQ(LocalWhereX(), x);
    EXPECT_EQ(LocalWhereY(), y);
  }
};

TEST_F(LocalAnsiTest, TheCallersClearScreenLeavesACyanHomeScreen) {
  Write("some text\r\nmore");
  Write("\x1B[0;36m\x1B[2J\x1B[H");
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  EXPECT_EQ(CellAttr(0, 0), 0x03);
  EXPECT_EQ(TextAttr, 0x03);
  EXPECT_EQ(Session().RemoteAttr, 0x03);
  ExpectCursor(1, 1);
}

struct SgrCase {
  std::uint8_t before;
  const char* sequence;
  std::uint8_t after;
};

TEST_F(LocalAnsiTest, ColourParametersApplyInOrder) {
  const SgrCase cases[] = {
      {0x07, "\x1B[1;33;44m", 0x1E},
      {0x1E, "\x1B[0m", 0x07},
      {0x07, "\x1B[5m\x1B[37m", 0x87},  // a colour keeps blink
      {0x07, "\x1B[m", 0x07},            // no parameter is 0
      {0x9F, "\x1B[2m", 0x97},
      {0x9F, "\x1B[22m", 0x97},
      {0x9F, "\x1B[4m", 0x11},           // underline shows blue
      {0x9E, "\x1B[24m", 0x17},
      {0x1E, "\x1B[7m", 0x70},
      {0x1E, "\x1B[8m", 0x00},
      {0x1E, "\x1B[27m", 0x07},
      {0x07, "\x1B[1;5;25m", 0x07},      // 25 goes back to the colour before the sequence
      {0x8E, "\x1B[25m", 0x0E},
      {0x1F, "\x1B[31m", 0x1C},          // foreground only: bold and background kept
      {0x1F, "\x1B[41m", 0x4F},
      {0x1F, "\x1B[3m\x1B[99m", 0x1F},   // unknown parameters change nothing
      {0x07, "\x1B[1;;31m", 0x04},       // an empty parameter is 0
  };
  for (const SgrCase& c : cases) {
    TextAttr = c.before;
    Session().RemoteAttr = c.before;
    Write(c.sequence);
    EXPECT_EQ(TextAttr, c.after) << testing::PrintToString(std::string(c.sequence));
    EXPECT_EQ(Session().RemoteAttr, c.after);
  }
}

struct MoveCase {
  int fx, fy;
  const char* sequence;
  int x, y;
};

TEST_F(LocalAnsiTest, CursorMovesStayInsideTheWindow) {
  const MoveCase cases[] = {
      {10, 1, "\x1B[A", 10, 1},      // row 1: nowhere to go
      {10, 5, "\x1B[A", 10, 4},
      {10, 5, "\x1B[4A", 10, 1},
      {10, 5, "\x1B[5A", 10, 5},     // would pass row 1: nothing
      {10, 5, "\x1B[0A", 10, 5},     // an explicit 0 moves nothing
      {10, 25, "\x1B[3B", 10, 25},   // last row: nothing
      {10, 5, "\x1B[3B", 10, 8},
      {10, 5, "\x1B[C", 11, 5},
      {10, 5, "\x1B[71C", 10, 5},    // beyond column 80
      {10, 5, "\x1B[9D", 1, 5},
      {10, 5, "\x1B[10D", 10, 5},
      {10, 5, "\x1B[12;40H", 40, 12},
      {10, 5, "\x1B[12;40f", 40, 12},
      {10, 5, "\x1B[H", 1, 1},
      {10, 5, "\x1B[0;0H", 1, 1},
      {10, 5, "\x1B[;7H", 7, 1},
      {10, 5, "\x1B[26;1H", 10, 5},  // outside the window: ignored
      {10, 5, "\x1B[255C", 10, 5},   // 255 is still a number
  };
  for (const MoveCase& c : cases) {
    LocalGotoXY(c.fx, c.fy);
    Write(c.sequence);
    SCOPED_TRACE(testing::PrintToString(std::string(c.sequence)));
    ExpectCursor(c.x, c.y);
  }
}

TEST_F(LocalAnsiTest, AMoveIsClippedByTheStatusLineWindow) {
  LocalWindow(1, 1, 80, 23);
  LocalGotoXY(1, 22);
  Write("\x1B[2B");
  ExpectCursor(1, 22);
}

TEST_F(LocalAnsiTest, ANumberAbove255EndsTheSequenceAndTheRestIsText) {
  LocalGotoXY(5, 3);
  Write("\x1B[300C");
  EXPECT_EQ(CellChar(4, 2), 'C');
  ExpectCursor(6, 3);
}

TEST_F(LocalAnsiTest, ParametersBeyondTheHundredthAreIgnored) {
  std::string sequence = "\x1B[1";
  for (int i = 0; i < 120; ++i) sequence += ";31";
  sequence += "m";
  Write(sequence);
  EXPECT_EQ(TextAttr, 0x0C);
  sequence = "\x1B[" + std::string(600, ';') + "44m";  // the count stops, nothing breaks
  Write(sequence);
  EXPECT_EQ(TextAttr, 0x07);
}

TEST_F(LocalAnsiTest, SaveAndRestoreThePosition) {
  LocalGotoXY(33, 7);
  Write("\x1B[s\x1B[20;2Hxyz\x1B[u");
  ExpectCursor(33, 7);
  EXPECT_EQ(CellChar(1, 19), 'x');
}

TEST_F(LocalAnsiTest, ClearingAndLineOperations) {
  Write("row one\r\nrow two\r\nrow three");
  LocalGotoXY(4, 1);
  Write("\x1B[K");
  EXPECT_EQ(RowText(1).substr(0, 7), "row    ");
  LocalGotoXY(1, 2);
  Write("\x1B[L");
  EXPECT_EQ(RowText(2).substr(0, 7), "       ");
  EXPECT_EQ(RowText(3).substr(0, 7), "row two");
  Write("\x1B[2M");
  EXPECT_EQ(RowText(2).substr(0, 9), "row three");
  Write("\x1B[1J\x1B[J");  // only "2J" clears
  EXPECT_EQ(RowText(1).substr(0, 3), "row");
}

TEST_F(LocalAnsiTest, ASequenceSplitOverWritesIsCompletedByTheNextWrite) {
  Write("\x1B[1;3");
  Write("6m");
  Write("A");
  EXPECT_EQ(TextAttr, 0x0B);
  EXPECT_EQ(CellChar(0, 0), 'A');
}

TEST_F(LocalAnsiTest, UnknownFinalBytesEndTheSequenceSilently) {
  // "?" is no parameter byte here: it ends the sequence and "7h" is text.
  Write("\x1B[6nX\x1B[?7hY\x1B" "Z!");
  EXPECT_EQ(RowText(1).substr(0, 6), "X7hY! ");
}

TEST_F(LocalAnsiTest, InsertModeOpensACellForEveryDrawnByte) {
  Write("abc");
  LocalGotoXY(1, 1);
  AvatarInsertMode = true;
  Write("X\r\n\x07\x08");
  EXPECT_EQ(RowText(1).substr(0, 5), "Xabc ");
  EXPECT_EQ(RowText(2).substr(0, 1), " ");
}

TEST_F(LocalAnsiTest, InsertModeLosesColumn80) {
  PutCell(79, 0, 'z', 7);
  PutCell(78, 0, 'y', 7);
  AvatarInsertMode = true;
  Write("Q");
  EXPECT_EQ(CellChar(79, 0), 'y');
  EXPECT_EQ(CellChar(0, 0), 'Q');
}

}  // namespace

namespace {

// Texts taken at once (whole sequences gathered before they act, glyphs as runs) leave the
// screen, cursor and colour that the same bytes leave one by one, and the parameters too: an
// ESC followed by a final byte without "[" acts with the last sequence's parameters.
TEST_F(LocalAnsiTest, TextsTakenAtOnceActAsTheirBytesOneByOne) {
  std::string many = "\x1B[2";
  for (int i = 0; i < 20; ++i) many += ";3" + std::to_string(i % 8);
  const std::string cases[] = {
      "\x1B[5;10Hab\x1B[1;33;44mcd\x1B[K\r\n\x1B[3Aef\x1B" "C",   // the last parameters, again
      "\x1B[12;1H\x1B[2Cx\x1B[255Dy\x1B[256Dz\x1B[s\x1B[u",      // the largest value, and one over
      many + "m" + many + "H\x1B" "A",                           // more parameters than gathered
      many + "m\x1B[" + std::string(20, ';') + "mx",               // and none left behind them
      "\x1B[10;\x1B[20Hq\x1B[3[4Cr\x1B[;;;7mt\x1B[0m",           // ESC and "[" inside, empty ones
      "\x1B[2J\x1B[0;37;40m\x1B[23;70Hwrap past the end\x1B[M\x1B[2L\x1B[\r",
      // numbers of one, two, three and more digits, leading zeros, the last one cut short
      "\x1B[0025;007Ha\x1B[1;9;25mb\x1B[05;99;100;0255;256mc\x1B[4;1H\x1B" "B\x1B[7",
      // a run that fills the last row and scrolls, a backtick and box glyphs inside runs
      "\x1B[1;44m\x1B[25;75Hthe last row `scrolls\xC9\xCD\xBB\x1B[25;80H!\x1B[1;1Hx",
  };
  for (const std::string& text : cases)
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      ResetEverything();
      Write(text);
      const LocalScreenState by_byte = LocalScreen();
      const std::uint8_t attr_by_byte = TextAttr;
      ResetEverything();
      LocalAnsiWriteText(std::string_view(text).substr(0, cut));
      LocalAnsiWriteText(std::string_view(text).substr(cut));
      EXPECT_EQ(LocalScreen().video, by_byte.video) << "cut at " << cut;
      EXPECT_EQ(LocalWhereX(), by_byte.cursor_col + 1) << "cut at " << cut;
      EXPECT_EQ(LocalWhereY(), by_byte.cursor_row + 1) << "cut at " << cut;
      EXPECT_EQ(TextAttr, attr_by_byte) << "cut at " << cut;
    }
}

}  // namespace

namespace {

// The interpreter's own state after text: what a later ESC and final byte act with.
LocalAnsiState StateNow() {
  LocalAnsiState now;
  SwapLocalAnsiState(now);
  LocalAnsiState copy = now;
  SwapLocalAnsiState(now);
  return copy;
}

// Parameters read at once (a sequence with sixteen bytes or more after its "[", and one
// with fewer, near the end of a piece) are those the bytes leave one by one: places, count,
// the highest place set, and what the final byte does with them.
TEST_F(LocalAnsiTest, ParametersGatheredAtOnceAreThoseOfTheBytesOneByOne) {
  std::string sixteen_places, fifteen_separators(15, ';'), seventeen_places;
  for (int i = 1; i <= 16; ++i) sixteen_places += std::to_string(i % 10) + (i < 16 ? ";" : "");
  seventeen_places = sixteen_places + ";4";
  const std::string parameters[] = {
      "", ";", ";;5", "5;", "7", "07", "007", "99", "100", "255", "256", "0255", "2550",
      "0;1;35;46", "1;33;44", "12;1", ";12", "5;;;7", "25", "1;25;5", "99;7;25;31;42",
      sixteen_places, fifteen_separators, fifteen_separators + "3", seventeen_places,
      "1;2;3;4;5;6;7;8", "12;34;56;78;90",
  };
  const std::string tail = "after the sequence, more than sixteen bytes";
  for (const std::string& p : parameters)
    for (char final_byte : {'m', 'H', 'C'})
      for (const bool near_the_end : {false, true}) {
        const std::string text = "\x1B[5;10Hx\x1B[" + p + final_byte + (near_the_end ? "" : tail) + "\x1B" "H";
        ResetEverything();
        Write(text);
        const LocalAnsiState by_byte = StateNow();
        const LocalScreenState screen_by_byte = LocalScreen();
        const std::uint8_t attr_by_byte = TextAttr;
        ResetEverything();
        LocalAnsiWriteText(text);
        const LocalAnsiState at_once = StateNow();
        const std::string what = "parameters \"" + p + "\" final " + final_byte + (near_the_end ? " near the end" : "");
        EXPECT_EQ(at_once.parameters, by_byte.parameters) << what;
        EXPECT_EQ(at_once.count, by_byte.count) << what;
        EXPECT_EQ(at_once.highest_set, by_byte.highest_set) << what;
        EXPECT_EQ(at_once.in_sequence, by_byte.in_sequence) << what;
        EXPECT_EQ(LocalScreen().video, screen_by_byte.video) << what;
        EXPECT_EQ(LocalScreen().cursor_col, screen_by_byte.cursor_col) << what;
        EXPECT_EQ(LocalScreen().cursor_row, screen_by_byte.cursor_row) << what;
        EXPECT_EQ(TextAttr, attr_by_byte) << what;
      }
}

}  // namespace
