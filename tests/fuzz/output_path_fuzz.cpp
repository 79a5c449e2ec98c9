// The whole output path over arbitrary text: written through the door's text device in a
// remote session (serial loopback) in pieces of arbitrary length, with abort keys and keys
// waiting. Codes, centring, AVATAR and ANSI may be malformed, cut or nested; nothing may be
// read or written outside a buffer, the cursor stays in the window and every write ends.
//
// Header: byte 0 bits 0-1 the emulation (plain, ANSI, AVATAR), bit 2 the status line, bit
// 3 a local session; byte 1 the length of each write (1-256); byte 2 how many of the last
// bytes are keys waiting (0-15, 00h read as 01h), the first of them also the abort key
// when bit 4 of byte 0 is set. The writes run as a program flow on the test clock with two
// minutes left, so that a wait for Enter that no key ends ends with the caller's time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "doorkit/console/default_hooks.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/door_device.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/ra_control_codes.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "testing/serial_loopback.h"
#include "testing/test_clock.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  fuzz_kit::ResetKit();
  UseSerialLoopback();
  UseTestClock(2026, 12, 22, 21, 0, 0);

  const std::uint8_t scene = data[0];
  DoorSession& session = Session();
  session.DoorActive = true;
  InstallConsoleHooks();  // as the door's start does
  session.AnsiOn = (scene & 3) == 1;
  session.AvatarOn = (scene & 3) >= 2;
  session.LocalSession = (scene & 8) != 0;
  session.ExitInfoRecord.SetTimeLeft(2);
  SetFossilPort(session.LocalSession ? kNoFossilPort : 0);
  if ((scene & 4) != 0) {
    session.ExitInfoRecord.SetU8(2263, 1);
    LocalWindow(1, 1, 80, 23);
  } else {
    session.ExitInfoRecord.SetU8(2263, 10);
  }
  session.ExitInfoRecord.SetTimeLeft(60);
  const std::size_t piece = std::size_t{data[1]} + 1;
  std::size_t keys = data[2] & 15;
  std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  if (keys > text.size()) keys = text.size();
  for (char k : text.substr(text.size() - keys)) LocalKeys.push_back(k == 0 ? 1 : k);
  text.remove_suffix(keys);
  InstallDoorDevice();
  if ((scene & 16) != 0 && !LocalKeys.empty()) AbortKeys = Text(std::string(1, LocalKeys[0]));

  // A code may end the session (^KX hangs up): that ends this input, not the fuzzer.
  fuzz_kit::RunsThrough([&text, piece] {
    const LocalScreenState& s = LocalScreen();
    while (!text.empty()) {
      const std::string_view write = text.substr(0, piece);
      text.remove_prefix(write.size());
      DoorWrite(write);
      if (s.cursor_col < s.window_left || s.cursor_col > s.window_right ||
          s.cursor_row < s.window_top || s.cursor_row > s.window_bottom)
        std::abort();
    }
  });
  fuzz_kit::ResetKit();
  return 0;
}
