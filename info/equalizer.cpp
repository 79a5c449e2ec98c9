/*
 * Turns the music player's channel levels into bars of text cells, one frame per call. A frame
 * copies the status block into g_status, waits for the retrace to end and then redraws the bars
 * from that copy, so the bars of a frame come from one reading.
 */
#include "info/equalizer.h"

#include <array>

#include "platform/music_player.h"
#include "platform/screen.h"
#include "platform/vga.h"

namespace {

// The status block as the last frame copied it.
std::array<std::uint8_t, kStatusBlockBytes> g_status{};

constexpr int kBarWidth = 7;
constexpr std::uint8_t kBlankAttr = 0x07;

struct SegmentCell {
  std::uint8_t ch, attr;
};
// DEh fills the right half of its cell and DDh the left half, so a bar looks six cells wide and
// leaves a gap to its neighbour.
constexpr std::array<SegmentCell, kBarWidth> kSegment = {{{0xDE, 0x0F},
                                                          {0xDB, 0x07},
                                                          {0xDB, 0x07},
                                                          {0xDB, 0x07},
                                                          {0xDB, 0x07},
                                                          {0xDB, 0x07},
                                                          {0xDD, 0x08}}};

void DrawBar(int channel, int level) {
  const int left = BarColumn(channel) - 1;  // 0-based
  // Writes all 15 segments each time, blanks above the level, so a falling bar erases itself.
  // Level 4 fills rows 19 to 16 and blanks rows 15 to 5.
  for (int k = 1; k <= kBarSegments; ++k) {
    const int row = SegmentRow(k) - 1;
    for (int i = 0; i < kBarWidth; ++i) {
      if (k <= level) {
        PutCell(left + i, row, kSegment[static_cast<std::size_t>(i)].ch, kSegment[static_cast<std::size_t>(i)].attr);
      } else {
        PutCell(left + i, row, ' ', kBlankAttr);
      }
    }
  }
}

}  // namespace

// The status bit decides the return, not the sleep: if it is still set after waking, the loop
// sleeps again.
void WaitRetraceEnd() {
  // Straight to the end of the retrace: waking at its start too would wake the program
  // twice a frame.
  SleepUntilRetraceEnd();
  while ((PortIn(kPortInputStatus) & kStatusVerticalRetrace) != 0) SleepUntilRetraceChange();
}

void DrawEqualizerFrame() {
  // Copied before the wait, so that drawing can begin as soon as the retrace ends.
  MusicStatus(g_status.data());
  WaitRetraceEnd();
  for (int channel = 1; channel <= 9; ++channel) {
    const std::uint8_t level = g_status[static_cast<std::size_t>(kStatusLevelBase + channel)];
    // Must be tested before drawing: taken as a level, FFh would exceed 15 and fill the whole bar.
    if (level == kLevelNone) continue;
    DrawBar(channel, level);
  }
}

void ResetEqualizer() { g_status = {}; }
