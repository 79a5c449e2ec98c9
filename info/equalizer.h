// The intro's nine equalizer bars over the music player's channel levels, and the wait for
// the end of a vertical retrace that ties each frame to the display.
//
// Bar geometry: channel n (1-9) in columns 8n - 3 to 8n + 3, standing on row 19; segment k
// (1-15) on row 20 - k, drawn as DEh in white, five DBh in light grey and DDh in dark grey.
#pragma once

#include <cstdint>

inline constexpr int kBarSegments = 15;

// The first column of channel n's bar (1-based) and the row of its segment k.
constexpr int BarColumn(int channel) { return 8 * channel - 3; }
constexpr int SegmentRow(int segment) { return 20 - segment; }

// Until a vertical retrace is under way (input status bit 3 is 1), then until it has ended.
void WaitRetraceEnd();

// One frame: the player's status, the end of a retrace, then the nine bars by their levels;
// a channel at FFh is left as the previous frames drew it.
void DrawEqualizerFrame();
// No status block copied yet.
void ResetEqualizer();
