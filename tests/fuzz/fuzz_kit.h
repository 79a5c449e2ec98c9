// What every fuzz target starts an input from: the door kit and the platform as at program
// start, on the test clock (pauses cost no time, and the caller's time never runs out however
// long the fuzzer runs), and a way to run code as the program, so that an end the program
// chooses (Halt, a run-time error) is an outcome like any other and not the fuzzer's end.
#pragma once

#include <functional>
#include <utility>

#include "doorkit/session/door_end.h"
#include "doorkit/session/language.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/ra_control_codes.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/serial.h"

namespace fuzz_kit {

inline void ResetKit() {
  UseTestClock(2026, 12, 22, 12, 0, 0);
  ResetRunTime();
  CloseLanguage();
  ResetDoorSession();
  ResetDoorStartEnd();  // key queues, abort keys, time watch, input counters, send watch
  ResetLocalScreen();
  ResetRemoteTerminal();
  ResetAvatarFilter();
  ResetLocalAnsi();
  ResetBacktickCodes();
  ResetRaControlCodes();
  ResetFossil();
  ResetSerial();
  ResetKeyboard();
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
