// The caller's bytes through the key input: translation, the ESC waits, the pair rule.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doorkit/console/default_hooks.h"
#include "doorkit/door.h"
#include "doorkit/door_start_end.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "platform/clock.h"
#include "platform/runtime.h"
#include "platform/serial.h"
#include "testing/serial_loopback.h"
#include "testing/test_clock.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {
std::string_view g_input;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  UseSerialLoopback();
  SetFossilPort(0);
  DoorSession& s = Session();
  s.DoorActive = true;
  InstallConsoleHooks();  // as the door's start does
  s.LocalSession = false;
  s.ExitInfoRecord.SetTimeLeft(600);
  g_input = std::string_view(reinterpret_cast<const char*>(data), size);
  RunProgramFlow(+[] {
    LoopbackReceive(g_input);
    LoopbackCarrierChange(false);  // the caller hangs up after the last byte: the end
    for (;;) DoorReadKey();
  });
  fuzz_kit::ResetKit();
  return 0;
}
