// The caller's bytes in a chat: line chat, split-screen chat (ANSI or AVATAR, any screen
// length) and EMSI chat with its handshake. The first byte chooses the screen; the caller
// hangs up after the last byte, which ends the chat through the watch.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doorkit/console/default_hooks.h"
#include "doorkit/console/emsi_chat.h"
#include "doorkit/console/line_chat.h"
#include "doorkit/console/split_screen_chat.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_device.h"
#include "doorkit/terminal/fossil.h"
#include "platform/runtime.h"
#include "testing/serial_loopback.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {
std::string_view g_input;
std::uint8_t g_choice = 0;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz_kit::ResetKit();
  UseSerialLoopback();
  SetFossilPort(0);
  DoorSession& s = Session();
  s.DoorActive = true;
  InstallConsoleHooks();  // as the door's start does
  s.LocalSession = false;
  s.ExitInfoRecord.SetTimeLeft(600);
  s.ExitInfoRecord.SetUserName("Caller");
  s.BbsConfigRecord.SetSysopName("Sysop");
  g_choice = data[0];
  s.AnsiOn = (g_choice & 0x04) == 0;
  s.AvatarOn = (g_choice & 0x08) != 0;
  s.ExitInfoRecord.SetScreenLength(static_cast<std::uint16_t>(4 + (g_choice >> 4)));
  InstallDoorDevice();
  g_input = std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz_kit::RunsThrough([] {
    LoopbackReceive(g_input);
    LoopbackCarrierChange(false);
    switch (g_choice & 0x03) {
      case 0: LineChat(); break;
      case 1: SplitScreenChat(); break;
      default: EmsiChat(); break;
    }
  });
  fuzz_kit::ResetKit();
  return 0;
}
