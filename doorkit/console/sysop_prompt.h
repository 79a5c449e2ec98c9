// What the sysop's prompts on lines 24 and 25 share: the keys come from the sysop's
// keyboard only, with the session watched while they wait, and the two lines are given
// back as they were when the status area is not shown.
#pragma once

#include <array>
#include <cstdint>

#include "platform/screen.h"

// The next plain key of the sysop's keyboard; extended keys are read whole and skipped.
// The caller's keys stay queued for the door. Runs the watch on every poll (the carrier,
// the caller's time), which may end the session.
std::uint8_t ReadSysopKey();

// Lines 24 and 25 as they are now; put back by Restore when the status area is off.
class PromptLines {
 public:
  PromptLines();
  void Restore() const;

 private:
  std::array<std::uint8_t, 2 * kScreenColumns * 2> cells_{};
};
