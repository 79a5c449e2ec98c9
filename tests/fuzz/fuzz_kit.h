// What every fuzz target starts an input from: the door kit and the platform as at program
// start, on the test clock (pauses cost no time, and the caller's time never runs out however
// long the fuzzer runs), and a way to run code as the program, so that an end the program
// chooses (Halt, a run-time error) is an outcome like any other and not the fuzzer's end.
#pragma once

#include <functional>
#include <utility>

#include "platform/runtime.h"
#include "testing/state_reset.h"
#include "testing/test_clock.h"

namespace fuzz_kit {

inline void ResetKit() {
  ResetEverything();
  UseTestClock(2026, 12, 22, 12, 0, 0);
}

// Runs operation as the program: true when it came back, false when the program ended.
inline bool RunsThrough(std::function<void()> operation) {
  static std::function<void()> current;
  static bool returned = false;
  current = std::move(operation);
  returned = false;
  RunProgramFlow(+[] {
    current();
    returned = true;
  });
  current = nullptr;
  return returned;
}

}  // namespace fuzz_kit
