// The equalizer bars over the player's levels (a module stepped by hand) and the retrace
// wait that starts each frame.
#include "info/equalizer.h"

#include <gtest/gtest.h>

#include <array>

#include "support/info_fixture.h"
#include "platform/music_player.h"
#include "support/hsc_module.h"
#include "testing/port_recording.h"
#include "testing/music_by_hand.h"

namespace {

constexpr std::uint8_t kMarker = 'x';
constexpr std::uint8_t kMarkerAttr = 0x1E;
constexpr std::uint8_t kNoteC4 = 4 * 12 + 1;

class EqualizerTest : public InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
    for (int row = 0; row < 25; ++row)
      for (int col = 0; col < 80; ++col) PutCell(col, row, kMarker, kMarkerAttr);
  }

  // Channels 1-8 start a note on row 0 at levels 15, 14, 12, 11, 8, 4, 1 and 0 (the carrier's
  // total level sets them); channel 9 never plays.
  void StartNotes() {
    const std::array<int, 8> carrier_tl = {0, 16, 32, 40, 64 - 1, 63, 63, 63};
    const std::array<int, 8> modulator_tl = {0, 0, 0, 0, 0, 32, 56, 63};
    HscModule module;
    for (int ch = 0; ch < 8; ++ch) {
      module.Instrument(ch, modulator_tl[static_cast<std::size_t>(ch)], carrier_tl[static_cast<std::size_t>(ch)], false);
      module.Cell(0, 0, ch, kNoteC4);
    }
    module_ = module.Bytes();
    MusicStart(module_, 0);
  }

  static std::array<std::uint8_t, 10> Levels() {
    std::array<std::uint8_t, kStatusBlockBytes> block{};
    MusicStatus(block.data());
    std::array<std::uint8_t, 10> levels{};
    for (int ch = 1; ch <= 9; ++ch) levels[static_cast<std::size_t>(ch)] = block[static_cast<std::size_t>(kStatusLevelBase + ch)];
    return levels;
  }

  // The bar area of every channel against its level: L segments, blanks above; a channel at
  // FFh keeps the marker.
  static void ExpectBars(const std::array<std::uint8_t, 10>& levels) {
    constexpr std::array<std::uint8_t, 7> kChars = {0xDE, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDD};
    constexpr std::array<std::uint8_t, 7> kAttrs = {0x0F, 0x07, 0x07, 0x07, 0x07, 0x07, 0x08};
    for (int ch = 1; ch <= 9; ++ch) {
      const int level = levels[static_cast<std::size_t>(ch)];
      for (int k = 1; k <= kBarSegments; ++k) {
        for (int i = 0; i < 7; ++i) {
          const int col = BarColumn(ch) - 1 + i, row = SegmentRow(k) - 1;
          SCOPED_TRACE(testing::Message() << "channel " << ch << " level " << level << " segment " << k << " column " << i);
          if (level == kLevelNone) {
            EXPECT_EQ(CellChar(col, row), kMarker);
            EXPECT_EQ(CellAttr(col, row), kMarkerAttr);
          } else if (k <= level) {
            EXPECT_EQ(CellChar(col, row), kChars[static_cast<std::size_t>(i)]);
            EXPECT_EQ(CellAttr(col, row), kAttrs[static_cast<std::size_t>(i)]);
          } else {
            EXPECT_EQ(CellChar(col, row), ' ');
            EXPECT_EQ(CellAttr(col, row) & 0x70, 0);  // on black
          }
        }
      }
    }
  }

  std::vector<std::uint8_t> module_;
  std::int64_t last_end_ = 0;
};

TEST_F(EqualizerTest, BeforeAnyNoteNothingIsDrawn) {
  StartNotes();
  const auto before = LocalScreen().video;
  DrawEqualizerFrame();
  EXPECT_EQ(LocalScreen().video, before);
}

TEST_F(EqualizerTest, BarsShowExactlyTheLevelsAsTheySink) {
  StartNotes();
  MusicTick();
  auto levels = Levels();
  const std::array<std::uint8_t, 10> expected = {0, 15, 14, 12, 11, 8, 4, 1, 0, kLevelNone};
  ASSERT_EQ(levels, expected);
  DrawEqualizerFrame();
  ExpectBars(levels);
  // A level that ran out to FFh leaves what the frames drew before it: blank, after 0.
  for (int tick = 0; tick < 16; ++tick) {
    MusicTick();
    levels = Levels();
    DrawEqualizerFrame();
    for (int ch = 1; ch <= 9; ++ch) {
      if (levels[static_cast<std::size_t>(ch)] != kLevelNone || ch == 9) continue;
      for (int k = 1; k <= kBarSegments; ++k)
        for (int i = 0; i < 7; ++i) EXPECT_EQ(CellChar(BarColumn(ch) - 1 + i, SegmentRow(k) - 1), ' ');
      levels[static_cast<std::size_t>(ch)] = 0;  // drawn as it stood: blank
    }
    ExpectBars(levels);
  }
}

TEST_F(EqualizerTest, NothingOutsideTheBarsIsTouched) {
  StartNotes();
  MusicTick();
  DrawEqualizerFrame();
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool in_bar_rows = row >= SegmentRow(kBarSegments) && row <= SegmentRow(1);
      const int ch = (col + 3) / 8;  // the bar whose columns could hold col
      const bool in_bar = in_bar_rows && ch >= 1 && ch <= 8 && col >= BarColumn(ch) && col <= BarColumn(ch) + 6;
      if (!in_bar) {
        EXPECT_EQ(CellChar(col - 1, row - 1), kMarker) << col << "," << row;
      }
    }
  }
}

TEST_F(EqualizerTest, WaitRetraceEndReturnsAsARetraceEnds) {
  RecordPortAccesses(true);
  for (int frame = 0; frame < 3; ++frame) {
    const std::size_t from = PortAccessLog().size();
    WaitRetraceEnd();
    const auto& log = PortAccessLog();
    // The status read last shows no retrace, at the millisecond a retrace ended (a retrace
    // is the first 2 ms of each 1/70 s).
    ASSERT_GE(log.size() - from, 1u);
    EXPECT_EQ(log.back().value & kStatusVerticalRetrace, 0);
    const std::int64_t at = log.back().at_ms;
    EXPECT_LT((at - 1) * 70 % 1000, 140) << "the millisecond before was inside the retrace";
    RecordPortAccesses(false);
    EXPECT_EQ(PortIn(kPortInputStatus) & kStatusVerticalRetrace, 0);
    RecordPortAccesses(true);
    // One frame apart: 70 a second.
    if (frame > 0) {
      EXPECT_NEAR(static_cast<double>(at - last_end_), 1000.0 / 70, 1.0);
    }
    last_end_ = at;
  }
}

}  // namespace
