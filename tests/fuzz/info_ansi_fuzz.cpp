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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool once = [] {
    UseTestClock(2026, 12, 22, 1, 0, 0);  // bells advance the test clock, never sleep
    return true;
  }();
  (void)once;
  ResetLocalScreen();
  ResetSpeaker();
  AnsiReset();
  AnsiWriteText(std::string_view(reinterpret_cast<const char*>(data), size));
  const LocalScreenState& s = LocalScreen();
  if (s.cursor_col < 0 || s.cursor_col >= kScreenColumns || s.cursor_row < 0 || s.cursor_row >= kScreenRows)
    std::abort();
  if (Ansi.pending.size() > 50) std::abort();
  return 0;
}
