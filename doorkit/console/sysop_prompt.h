// What the sysop's prompts on lines 24 and 25 share: the keys come from the sysop's
// keyboard only, with the session watched while they wait; the prompt stays up while the
// status area is drawn under it, and at its end the two lines are left as the area is then.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/bounded_text.h"
#include "platform/screen.h"

// The next plain key of the sysop's keyboard; extended keys are read whole and skipped.
// The caller's keys stay queued for the door. Runs the watch on every poll (the carrier,
// the caller's time), which may end the session; after_poll runs after each poll, before
// the wait that shows the screen.
std::uint8_t ReadSysopKey(const std::function<void()>& after_poll = {});

// A prompt on lines 24 and 25 in the status colour. While it waits for a key, whatever
// draws the status area (the minute's redraw, a function key) is followed by the prompt
// drawn again, with what was typed into it. Close puts back what matches the area's state:
// its page redrawn when one is shown; the lines as they were when the area was off at the
// start as well; blank lines in attribute 7 when the area was switched off meanwhile.
class SysopPrompt {
 public:
  SysopPrompt();
  // Draws the two lines, each padded to 80 columns.
  void Show(const Text& first, const Text& second);
  std::uint8_t ReadKey();
  void Close();

 private:
  void Draw();

  std::array<std::uint8_t, 2 * kScreenColumns * 2> cells_{};
  bool area_was_shown_;
  Text first_, second_;
  std::uint32_t drawn_after_ = 0;  // the area's write count when the prompt was last drawn
};
