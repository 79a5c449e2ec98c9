/*
 * Checks the flashing of the key hints drawn on the menu picture. Each case first puts the picture
 * up, lets FlashKeyHint run to its end, then picks the 50 ms frames out of the recording. Frames
 * are addressed from 1, CellChar and CellAttr from 0, so column 61 of row 17 is cell (60, 16).
 */
#include "info/key_hints.h"

#include <gtest/gtest.h>

#include "info/screen_image.h"
#include "support/info_fixture.h"

namespace {

using KeyHintsTest = InfoTest;

TEST_F(KeyHintsTest, ArrowsFlashLightGreyWhiteLightGreyAndStayDarkGrey) {
  struct Case {
    KeyHint hint;
    int column;
    std::uint8_t glyph;
  };
  for (const Case& c : {Case{KeyHint::Down, 61, 0x1F}, Case{KeyHint::Up, 65, 0x1E}}) {
    frames.clear();
    ShowScreenImage(kMenuPicture);
    // A colour found nowhere in the expected flashes: a flash drawn in the current TextAttr would
    // show.
    TextAttr = 0x4E;
    FlashKeyHint(c.hint);
    const std::vector<Frame> flashes = FramesOf(50);
    ASSERT_EQ(flashes.size(), 3u);
    std::vector<std::uint8_t> colours;
    for (const Frame& f : flashes) {
      EXPECT_EQ(f.Char(c.column, 17), c.glyph);
      colours.push_back(f.Attr(c.column, 17));
    }
    EXPECT_EQ(colours, (std::vector<std::uint8_t>{0x07, 0x0F, 0x07}));
    EXPECT_EQ(CellChar(c.column - 1, 16), c.glyph);
    EXPECT_EQ(CellAttr(c.column - 1, 16), 0x08);
    EXPECT_EQ(CellAttr(c.column - 2, 16), 0x08);  // the brackets are not touched
  }
}

TEST_F(KeyHintsTest, EnterFlashesAndThenClosesTheScreen) {
  ShowScreenImage(kMenuPicture);
  FlashKeyHint(KeyHint::Enter);
  const std::vector<Frame> flashes = FramesOf(50);
  ASSERT_EQ(flashes.size(), 2u);
  for (int x = 68; x <= 74; ++x) {
    EXPECT_EQ(flashes[0].Attr(x, 17), 0x07);
    EXPECT_EQ(flashes[1].Attr(x, 17), 0x0F);
  }
  EXPECT_EQ(flashes[1].Text(68, 17, 7), "[ENTER]");
  // Then the fade: 64 retraces on the unchanged picture, and a blank screen.
  EXPECT_GE(frames.back().at_ms - flashes[1].at_ms, 63 * 1000 / 70);
  // The last frame still holds the bright hint because the fade darkens the palette and not the
  // cells.
  EXPECT_EQ(frames.back().Attr(68, 17), 0x0F);
  EXPECT_EQ(RowText(17), std::string(80, ' '));
  EXPECT_EQ(BiosCursorType(), 0x0100);
}

}  // namespace
