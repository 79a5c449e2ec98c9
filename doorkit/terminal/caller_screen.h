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
bool CallerScreenKept();
// The kept bytes are being drawn: what the AVATAR filter passes on is not sent again, and a
// BEL does not sound again.
bool CallerScreenDrawing();

// Bytes just sent to the caller (the output path calls it while the screen is kept).
void CallerScreenSent(std::string_view bytes);

// The caller's screen as it is now, all that was sent drawn.
const LocalScreenState& CallerScreen();

void ResetCallerScreen();
