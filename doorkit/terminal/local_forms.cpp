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

namespace {
constexpr unsigned kMsPerTick = 55;
bool g_started = false;
}  // namespace

void DoorStart() { g_started = true; }
void DoorSetActivity(std::string_view) {}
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
// Keys put back into the queues are served before the keyboard.
bool DoorKeyPressed() { return KeysQueued() || LocalKeyPressed(); }
std::uint8_t DoorReadKey() {
  std::uint8_t key = 0;
  if (TakeQueuedKey(key)) return key;
  LastKeyLocal = true;
  return LocalReadKey();
}

// Whole ticks: (ms + 27) div 55 of them, so 30 ms is one tick and 20 ms none.
void DoorDelay(unsigned delay_ms) {
  const unsigned ticks = (delay_ms + 27) / kMsPerTick;
  if (ticks > 0) Delay(ticks * kMsPerTick);
}
