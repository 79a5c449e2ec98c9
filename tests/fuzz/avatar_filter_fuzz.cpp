// The AVATAR filter over arbitrary output, each byte it hands back drawn by the local ANSI
// interpreter: nothing is read or written outside the screen or the command buffer, and
// the cursor stays in the window.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doorkit/session/session.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  if (size == 0) return 0;
  // The first byte sets the scene: status line shown or hidden.
  if ((data[0] & 1) != 0) {
    Session().ExitInfoRecord.SetU8(2263, 1);
    LocalWindow(1, 1, 80, 23);
  } else {
    Session().ExitInfoRecord.SetU8(2263, 10);
  }
  fuzz_kit::RunsThrough([data, size] {
    const LocalScreenState& s = LocalScreen();
    for (std::size_t i = 1; i < size; ++i) {
      for (char c : FilterAvatar(data[i])) LocalAnsiWrite(static_cast<std::uint8_t>(c));
      if (s.cursor_col < s.window_left || s.cursor_col > s.window_right ||
          s.cursor_row < s.window_top || s.cursor_row > s.window_bottom)
        std::abort();
    }
  });
  return 0;
}
