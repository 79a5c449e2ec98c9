// The info program's ANSI interpreter over arbitrary text: whatever arrives, the cursor stays
// on the screen and an open sequence never outgrows its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "info/ansi_interpreter.h"
#include "platform/clock.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "testing/test_clock.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();  // bells advance the test clock, never sleep
  ResetSpeaker();
  AnsiReset();
  fuzz_kit::RunsThrough([data, size] { AnsiWriteText(std::string_view(reinterpret_cast<const char*>(data), size)); });
  const LocalScreenState& s = LocalScreen();
  if (s.cursor_col < 0 || s.cursor_col >= kScreenColumns || s.cursor_row < 0 || s.cursor_row >= kScreenRows)
    std::abort();
  if (Ansi.pending.size() > 50) std::abort();
  return 0;
}
