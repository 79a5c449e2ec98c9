// Split-screen chat: a sysop half and a caller half under title bars, each side typing into
// its own half with its own cursor, line buffers, insert mode and word wrap, drawn on both
// screens through the door output (ANSI and AVATAR callers).
#pragma once

// Split-screen chat needs a row in each half: a screen length of at least this.
inline constexpr int kSplitScreenShortest = 4;
bool SplitScreenFits();

// Until ESC (0) or Ctrl-S from the sysop (1).
int SplitScreenChat();
