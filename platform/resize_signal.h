// SIGWINCH, the terminal's window size changing, as a readable pipe: the presenter watches
// the pipe in every wait (platform/wait.h) and draws the screen again for the new size.
#pragma once

// Installs the handler (once) and returns the pipe's reading end (-1 when no pipe).
int WatchWindowSize();
// True once after the size changed; empties the pipe.
bool TakeWindowSizeChange();
// No change noted (the handler and its pipe stay: they belong to the process).
void ResetResizeSignal();
