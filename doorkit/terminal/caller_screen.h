// The caller's screen while the status area is shown. The sysop's window is then lines 1 to
// 23, so output that runs past line 23 scrolls or lands there, while the caller's terminal has
// it on line 24 and keeps its first lines. What the caller is sent is kept and, a batch at a
// time, drawn by the local interpreter on a whole screen of its own: the screen the sysop
// would see without the status area.
#pragma once

#include <string_view>

#include "platform/screen.h"

// The status area has just been shown: the caller's screen starts as the local one, without
// the status lines. Kept until CallerScreenStop.
void CallerScreenStart();
void CallerScreenStop();

// Read on every send, so they are flags the output path tests inline.
struct CallerScreenFlags {
  bool kept = false;
  bool drawing = false;
};
extern CallerScreenFlags g_caller_screen_flags;

inline bool CallerScreenKept() { return g_caller_screen_flags.kept; }
// The kept bytes are being drawn (the screen is kept then): what the AVATAR filter passes on is not sent again, and a
// BEL does not sound again.
inline bool CallerScreenDrawing() { return g_caller_screen_flags.drawing; }

// Bytes just sent to the caller (the output path calls it while the screen is kept).
void CallerScreenSent(std::string_view bytes);

// The caller's screen as it is now, all that was sent drawn.
const LocalScreenState& CallerScreen();

void ResetCallerScreen();
