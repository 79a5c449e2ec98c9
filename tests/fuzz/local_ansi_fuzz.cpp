// The local ANSI interpreter over arbitrary output: the cursor never leaves the window,
// nothing is read or written outside the screen, and the text taken at once (glyph runs)
// leaves the same screen, cursor and colour as the same bytes taken one by one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doorkit/session/session.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/screen.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {

// The first byte sets the scene: status line window, insert mode.
void StartScene(std::uint8_t scene) {
  fuzz_kit::ResetKit();
  if ((scene & 1) != 0) LocalWindow(1, 1, 80, 23);
  AvatarInsertMode = (scene & 2) != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  StartScene(data[0]);
  const LocalScreenState& s = LocalScreen();
  for (std::size_t i = 1; i < size; ++i) {
    LocalAnsiWrite(data[i]);
    if (s.cursor_col < s.window_left || s.cursor_col > s.window_right ||
        s.cursor_row < s.window_top || s.cursor_row > s.window_bottom)
      std::abort();
  }
  const LocalScreenState by_byte = s;
  const std::uint8_t attr_by_byte = TextAttr;

  StartScene(data[0]);
  // Cut into two texts where the second byte says, so that a run or sequence may be split.
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::size_t cut = text.empty() ? 0 : static_cast<std::uint8_t>(text[0]) % (text.size() + 1);
  LocalAnsiWriteText(text.substr(0, cut));
  LocalAnsiWriteText(text.substr(cut));
  if (s.video != by_byte.video || s.cursor_col != by_byte.cursor_col ||
      s.cursor_row != by_byte.cursor_row || TextAttr != attr_by_byte)
    std::abort();
  AvatarInsertMode = false;
  return 0;
}
