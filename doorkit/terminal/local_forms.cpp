// First forms of the kit's operations: every one acts on the local screen and keyboard only,
// until the session, the text device and the caller's line take their places.
#include "doorkit/door.h"

#include <array>

#include "doorkit/terminal/key_queues.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"

// The file's bytes unchanged through the standard output, 128 at a time.
int DoorDisplayFile(std::string_view name, std::string_view, bool) {
  FileRec file;
  AssignFile(file, name);
  FileMode = kOpenRead | kShareDenyWrite;
  const int open_error = FileReset(file, 1);
  FileMode = kOpenReadWrite;
  if (open_error != 0) return 1;
  std::array<char, 128> buffer{};
  for (;;) {
    std::size_t got = 0;
    IoCheck(FileBlockRead(file, buffer.data(), buffer.size(), &got));
    if (got == 0) break;
    TextWrite(StdOutput, std::string_view(buffer.data(), got));
  }
  IoCheck(FileClose(file));
  return 0;
}

void DoorWrite(std::string_view text) { TextWrite(StdOutput, text); }
void DoorWriteLn(std::string_view text) { TextWriteLn(StdOutput, text); }
