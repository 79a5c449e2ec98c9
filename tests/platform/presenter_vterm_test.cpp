// The presenter's bytes drawn by a reference terminal (libvterm): after every present the
// terminal shows exactly what video memory holds, however the frames changed in between.
#include <vterm.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>

#include "platform/cp437.h"
#include "platform/presenter.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "platform/vga.h"
#include "testing/clean_state_test.h"

namespace {

// A libvterm terminal that also records what its screen cells cannot show: whether the cursor is
// visible and how often the bell rang.
struct ReferenceTerminal {
  // vt owns the terminal and frees it; screen belongs to vt and must not be freed on its own.
  ReferenceTerminal(int rows, int columns) : vt(vterm_new(rows, columns), vterm_free) {
    // The presenter sends glyphs as UTF-8, which libvterm decodes only when told to.
    vterm_set_utf8(vt.get(), 1);
    screen = vterm_obtain_screen(vt.get());
    // libvterm keeps the pointer to this table, so it must outlive the constructor.
    static const VTermScreenCallbacks callbacks = {
        nullptr, nullptr, nullptr,
        [](VTermProp prop, VTermValue* value, void* user) {
          if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<ReferenceTerminal*>(user)->cursor_visible = value->boolean;
          return 1;
        },
        [](void* user) {
          ++static_cast<ReferenceTerminal*>(user)->bells;
          return 1;
        },
        nullptr, nullptr, nullptr};
    // The callbacks get this object's address, so it must not be moved after construction.
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
  }
  void Write(const std::string& bytes) { vterm_input_write(vt.get(), bytes.data(), bytes.size()); }
  VTermScreenCell Cell(int row, int col) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt.get()), &pos);
    return pos;
  }

  std::unique_ptr<VTerm, void (*)(VTerm*)> vt;
  VTermScreen* screen = nullptr;
  bool cursor_visible = true;
  int bells = 0;
};

// PC colour bits are blue 1, green 2, red 4; the terminal's palette has red 1, green 2, blue 4.
int TerminalIndexOf(int pc_colour) {
  // Red and blue trade places, green and the bright bit stay: PC 6 (binary 0110) becomes 3, PC 14
  // becomes 11.
  return ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2) | (pc_colour & 8);
}

// The kind of colour is asserted before its fields are read, since VTermColor is a union. The
// expected RGB comes from the DAC as it is now, so a cell left in an old colour after a palette
// change fails.
void ExpectColour(const VTermColor& shown, int pc_colour, bool true_colour) {
  if (true_colour) {
    const DacColour dac = TextColourRgb(pc_colour);
    ASSERT_TRUE(VTERM_COLOR_IS_RGB(&shown));
    EXPECT_EQ(shown.rgb.red, dac.r * 255 / 63);
    EXPECT_EQ(shown.rgb.green, dac.g * 255 / 63);
    EXPECT_EQ(shown.rgb.blue, dac.b * 255 / 63);
  } else {
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&shown));
    EXPECT_EQ(shown.indexed.idx, TerminalIndexOf(pc_colour));
  }
}

// Every cell is compared, not just the changed ones, so a stray write elsewhere is caught too. The
// terminal must be at least as large as the screen.
void ExpectTerminalShowsTheScreen(const ReferenceTerminal& terminal, bool true_colour) {
  for (int row = 0; row < kScreenRows; ++row) {
    for (int col = 0; col < kScreenColumns; ++col) {
      SCOPED_TRACE(testing::Message() << "cell " << col << "," << row);
      const VTermScreenCell cell = terminal.Cell(row, col);
      const std::uint8_t attr = CellAttr(col, row);
      const char32_t glyph = cp437::kGlyphs[CellChar(col, row)];
      // libvterm reports 0 for a cell with nothing written in it, which looks like a space.
      ASSERT_EQ(cell.chars[0] == 0 ? U' ' : cell.chars[0], glyph);
      ASSERT_EQ(cell.attrs.blink, (attr & 0x80) != 0);
      ExpectColour(cell.fg, attr & 0x0F, true_colour);
      ExpectColour(cell.bg, (attr >> 4) & 0x07, true_colour);
      // An ASSERT in ExpectColour leaves only that function. Stopping here keeps one misplaced
      // byte from reporting a failure for cell after cell.
      if (testing::Test::HasFailure()) return;
    }
  }
  const bool visible = (LocalScreen().cursor_shape & kHiddenCursorShape) == 0;
  EXPECT_EQ(terminal.cursor_visible, visible);
  // The place of a hidden cursor is not compared, because the presenter does not send it.
  if (visible) {
    EXPECT_EQ(terminal.Cursor().row, LocalScreen().cursor_row);
    EXPECT_EQ(terminal.Cursor().col, LocalScreen().cursor_col);
  }
}

class PresenterOnAReferenceTerminal : public CleanStateTest, public ::testing::WithParamInterface<PresenterTerminal> {
 protected:
  void SetUp() override {
    CleanStateTest::SetUp();
    LoadDefaultDacPalette();
    ResetSpeaker();
  }
  void TearDown() override { LoadDefaultDacPalette(); CleanStateTest::TearDown(); }
};

// One terminal and one shadow live through all 40 frames, so an error in any difference stays
// visible in the frames after it.
TEST_P(PresenterOnAReferenceTerminal, ShowsVideoMemoryAfterEveryPresent) {
  const PresenterTerminal config = GetParam();
  ReferenceTerminal terminal(config.rows, config.columns);
  PresenterShadow shadow;
  // The fixed seed makes a failing frame come back on the next run.
  std::mt19937 random(1994);
  // Gives 0 to n - 1; n must be above 0.
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int beeps = 0;
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    // Frames 0, 7, 14 and so on get as many random writes as the screen has cells, the rest at
    // most 199, so both dense and sparse differences occur.
    const int changes = frame % 7 == 0 ? kScreenColumns * kScreenRows : below(200);
    for (int i = 0; i < changes; ++i) {
      // Runs of one attribute, as programs write them, with single odd cells in between.
      const int col = below(kScreenColumns), row = below(kScreenRows);
      const std::uint8_t attr = static_cast<std::uint8_t>(below(4) == 0 ? below(256) : 0x1E);
      PutCell(col, row, static_cast<std::uint8_t>(below(256)), attr);
    }
    // With 16 colours a changed register could pick another nearest colour, and the fixed mapping
    // in ExpectColour would no longer hold.
    if (config.true_colour && below(3) == 0)
      DacRegisters()[DacIndexOfTextColour(below(16))] = {static_cast<std::uint8_t>(below(64)),
                                                         static_cast<std::uint8_t>(below(64)),
                                                         static_cast<std::uint8_t>(below(64))};
    LocalScreen().cursor_col = below(kScreenColumns);
    LocalScreen().cursor_row = below(kScreenRows);
    LocalScreen().cursor_shape = below(4) == 0 ? kHiddenCursorShape : kDefaultCursorShape;
    if (below(5) == 0) {
      SpeakerBeep();
      ++beeps;
    }
    terminal.Write(PresentDifferences(shadow, TakeScreenFrame(), config));
    ExpectTerminalShowsTheScreen(terminal, config.true_colour);
    // Both counts run over the whole test, so a beep lost or rung twice is noticed.
    EXPECT_EQ(terminal.bells, beeps);
    if (HasFailure()) return;
  }
}

// The 100 by 30 terminal checks that a margin around the screen does not upset the cursor moves.
INSTANTIATE_TEST_SUITE_P(Terminals, PresenterOnAReferenceTerminal,
                         ::testing::Values(PresenterTerminal{true, 80, 25}, PresenterTerminal{false, 80, 25},
                                           PresenterTerminal{true, 100, 30}));

}  // namespace
