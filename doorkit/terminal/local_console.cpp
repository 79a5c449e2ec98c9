#include "doorkit/terminal/local_console.h"

#include "doorkit/terminal/caller_screen.h"
#include "platform/screen.h"

// The screen library's output; the door's text device keeps it aside as the saved
// standard output once it takes the standard files over.
void LocalConsoleWrite(std::uint8_t b) {
  if (b == 0x07 && CallerScreenDrawing()) return;  // it sounded when it was sent
  LocalWriteChar(b);
}

