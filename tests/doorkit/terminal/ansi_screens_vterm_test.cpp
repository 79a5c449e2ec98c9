// What an ANSI caller receives, drawn by a real terminal emulator (libvterm at 80x25), shows
// the same characters and colours as the sysop's local screen: for screens written through
// the door's text device and for the kit's own colour, move and clear operations.
#include <gtest/gtest.h>
#include <vterm.h>

#include <functional>
#include <string>

#include "doorkit/door.h"
#include "doorkit/terminal/remote_terminal.h"
#include "doorkit/terminal/terminal_output.h"
#include "platform/screen.h"
#include "support/text_device_fixture.h"

namespace {

using namespace device_test;

// The caller's terminal: libvterm fed with every byte that reached the caller.
class CallerTerminal {
 public:
  CallerTerminal() : vt_(vterm_new(kScreenRows, kScreenColumns)) {
    vterm_set_utf8(vt_, 0);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 0);
  }
  ~CallerTerminal() { vterm_free(vt_); }
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  void Feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // The cell as a PC attribute would describe it: character, and the attribute byte.
  std::pair<std::uint32_t, std::uint8_t> Cell(int col, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
    const std::uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
    const int fg = Index(cell.fg, 7);
    const int bg = Index(cell.bg, 0);
    // A reversed cell shows its colours swapped, as the PC attribute stores them.
    const int shown_fg = cell.attrs.reverse ? bg : fg;
    const int shown_bg = cell.attrs.reverse ? fg : bg;
    const std::uint8_t attr = static_cast<std::uint8_t>(PcColour(shown_fg) | (cell.attrs.bold ? 0x08 : 0) |
                                                        PcColour(shown_bg) << 4 | (cell.attrs.blink ? 0x80 : 0));
    return {ch, attr};
  }

 private:
  static int Index(const VTermColor& c, int default_index) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return default_index;
    return VTERM_COLOR_IS_INDEXED(&c) ? (c.indexed.idx & 7) : -1;
  }
  // ANSI colour numbers are red-green-blue from bit 0; the PC's are blue-green-red.
  static int PcColour(int ansi) { return ansi < 0 ? 0x0F : ColourOrder[static_cast<std::size_t>(ansi)]; }

  VTerm* vt_;
  VTermScreen* screen_;
};

class AnsiScreensTest : public DeviceTest {
 protected:
  // Every cell of the local screen against the caller's; the first difference is reported.
  void ExpectSameScreens(const std::string& what) {
    CallerTerminal caller;
    caller.Feed(SentToCaller());
    for (int row = 0; row < kScreenRows; ++row) {
      for (int col = 0; col < kScreenColumns; ++col) {
        const auto [ch, attr] = caller.Cell(col, row);
        const std::uint8_t local_ch = CellChar(col, row);
        const std::uint8_t local_attr = CellAttr(col, row);
        const bool blank_both = ch == ' ' && local_ch == ' ' && (attr & 0x70) == (local_attr & 0x70);
        if (blank_both) continue;  // a blank's foreground cannot be seen
        ASSERT_EQ(ch, local_ch) << what << ": character at column " << col + 1 << ", row " << row + 1;
        ASSERT_EQ(int(attr), int(local_attr)) << what << ": colour at column " << col + 1 << ", row " << row + 1;
      }
    }
  }
};

struct ScreenCase {
  const char* name;
  const char* bytes;
};

// Screens made here, as a display file or a door would write them. (Cursor save and restore,
// ESC[s and ESC[u, is left out: libvterm does not take that ANSI.SYS form.)
const ScreenCase kScreens[] = {
    {"ColoursAndAbsoluteMoves",
     "\x1B[2J\x1B[H\x1B[1;33;44mHello\x1B[0m world"
     "\x1B[5;10H\x1B[31mRed\x1B[12;40H\x1B[1;32;40mGreen\x1B[25;1H\x1B[0;36mlast row"},
    {"RelativeMovesAndLineEnds",
     "\x1B[2J\x1B[10;10HX\x1B[3AU\x1B[2BD\x1B[5CR\x1B[4DL\r\nnext line\r\n\x1B[7mreverse\x1B[0m"},
    {"ClearToEndOfLineAndClearScreen",
     "\x1B[44m\x1B[2J\x1B[3;1H\x1B[1;37mabcdefghij\x1B[3;4H\x1B[K\x1B[0m\x1B[6;1Hafter"},
    {"ScrollingAtTheBottom",
     "\x1B[2J\x1B[H"
     "line 01\r\nline 02\r\nline 03\r\nline 04\r\nline 05\r\nline 06\r\nline 07\r\nline 08\r\n"
     "line 09\r\nline 10\r\nline 11\r\nline 12\r\nline 13\r\nline 14\r\nline 15\r\nline 16\r\n"
     "line 17\r\nline 18\r\nline 19\r\nline 20\r\nline 21\r\nline 22\r\nline 23\r\nline 24\r\n"
     "\x1B[1;35mline 25\r\nline 26\r\nline 27 and the end"},
    {"InsertAndDeleteLines",
     "\x1B[2J\x1B[1;1Hone\r\ntwo\r\nthree\r\nfour\x1B[2;1H\x1B[L\x1B[33minserted\x1B[4;1H\x1B[M"},
    {"BlinkAndBackgrounds",
     "\x1B[2J\x1B[1;5;31;47mblinking red on grey\x1B[0m \x1B[42;30mblack on green\x1B[0m"},
    {"WrapAtColumn80",
     "\x1B[2J\x1B[3;75H\x1B[1;34mwrapping text"},
};

TEST_F(AnsiScreensTest, CallerSeesTheLocalScreen) {
  for (const ScreenCase& c : kScreens) {
    ResetLocalScreen();
    ResetLocalAnsi();
    ForgetSent();
    DoorWrite(c.bytes);
    ExpectSameScreens(c.name);
  }
}

// The kit's own operations: every colour change and move a door makes, as the list rows are
// drawn, character by character.
TEST_F(AnsiScreensTest, KitOperationsKeepBothScreensAlike) {
  const std::function<void()> steps[] = {
      [] { DoorTextColor(14); DoorTextBackground(1); DoorClrScr(); },
      [] { DoorGotoXY(3, 11); DoorTextColor(15); DoorWrite("K"); DoorTextColor(7); DoorWrite("e"); },
      [] { DoorTextColor(8); DoorGotoXY(5, 11); DoorWrite("strel"); },
      [] { DoorGotoXY(73, 11); DoorTextColor(12); DoorWrite("31200"); },
      [] { DoorGotoXY(40, 12); DoorTextColor(0x8B); DoorWrite("blink"); },
      [] { DoorGotoXY(1, 20); DoorHighVideo(); DoorWrite("high"); DoorLowVideo(); DoorWrite("low"); },
      [] { DoorGotoXY(10, 21); DoorWrite("to be cut"); DoorGotoXY(13, 21); DoorClrEol(); },
      [] { DoorGotoXY(80, 1); DoorTextColor(2); DoorWrite("!"); },
  };
  ResetLocalScreen();
  ForgetSent();
  for (const auto& step : steps) step();
  ExpectSameScreens("kit operations");
}

// The local interpreter keeps its own subset of ANSI: "erase below" (ESC[J without 2) is not
// in it, so there the caller's terminal and the sysop's screen differ.
TEST_F(AnsiScreensTest, ByDesignEraseBelowIsOutsideTheLocalSubset) {
  ResetLocalScreen();
  ForgetSent();
  DoorWrite("\x1B[2J\x1B[5;1Hkept locally\x1B[1;1H\x1B[J");
  CallerTerminal caller;
  caller.Feed(SentToCaller());
  EXPECT_EQ(CellChar(0, 4), 'k');
  EXPECT_EQ(caller.Cell(0, 4).first, static_cast<std::uint32_t>(' '));
}

}  // namespace
