// The local ANSI interpreter over arbitrary output: the cursor never leaves the window and
// nothing is read or written outside the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "doorkit/session/session.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/screen.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  if (size == 0) return 0;
  // The first byte sets the scene: status line window, insert mode.
  if ((data[0] & 1) != 0) LocalWindow(1, 1, 80, 23);
  AvatarInsertMode = (data[0] & 2) != 0;
  fuzz_kit::RunsThrough([data, size] {
    const LocalScreenState& s = LocalScreen();
    for (std::size_t i = 1; i < size; ++i) {
      LocalAnsiWrite(data[i]);
      if (s.cursor_col < s.window_left || s.cursor_col > s.window_right ||
          s.cursor_row < s.window_top || s.cursor_row > s.window_bottom)
        std::abort();
    }
  });
  return 0;
}
