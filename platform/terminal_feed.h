// Frames to a terminal that may be slower than the program (an SSH link, a serial console):
// written without blocking, and never queued. While the terminal has not taken all of one
// frame, the frames after it are not computed; once it has, the next frame is the
// difference between what it then shows and the screen as it is then. So at most one
// frame's bytes wait here, a fade over a slow link drops steps instead of stretching the
// screen change, and the last frame sent is always the screen as it stands.
#pragma once

#include <string>
#include <string_view>

#include "platform/presenter.h"

struct TerminalFeed {
  int fd = -1;             // the terminal, opened non-blocking
  bool failed = false;     // a write failed: the terminal is gone, nothing more is sent
  std::string pending;     // the bytes of the frame on its way
  std::size_t sent = 0;    // how many of them the terminal has taken
  PresenterShadow shadow;  // what the terminal shows once pending is out
  PresenterTerminal terminal;
};

// Writes what the terminal takes now of the frame on its way; true when all of it is out.
bool FeedPending(TerminalFeed& feed);
// True while bytes wait for the terminal.
bool FeedBusy(const TerminalFeed& feed);
// Sends the difference to frame, after the frame on its way (call when FeedPending is true).
void FeedFrame(TerminalFeed& feed, const ScreenFrame& frame);
// The same for the local screen as it is now.
void FeedScreen(TerminalFeed& feed);
// Sends bytes that are not a frame (clearing the terminal, the closing bytes) after
// whatever is on its way.
void FeedBytes(TerminalFeed& feed, std::string_view bytes);
// Blocks in poll() until everything is out, the terminal fails, or timeout_ms passes in all;
// true when everything is out. For the end of the program only.
bool FlushFeed(TerminalFeed& feed, int timeout_ms);
