// Any bytes as a display file through the paged walk and the door's text device to the
// caller (the serial loopback) and the local screen. The first byte is the caller's page
// length, the second the count of keys typed at the prompts that follow it; the rest is the
// file. Enough non-stop answers wait behind those keys that every prompt ends.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "doorkit/console/default_hooks.h"
#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/door_device.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/ra_control_codes.h"
#include "doorkit/terminal/remote_terminal.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "testing/scripted_keys.h"
#include "testing/serial_loopback.h"
#include "testing/test_clock.h"
#include "tests/fuzz/fuzz_kit.h"

namespace {
std::string g_name;
// Inside a program flow, so that an end the session's watch chooses ends only this input.
void ShowFile() { DoorDisplayFile(g_name, "", true); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const struct Scratch {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("display_file_fuzz_" + std::to_string(::getpid()))).string();
    ~Scratch() { std::filesystem::remove(path); }
  } scratch;
  if (size < 2) return 0;
  const std::size_t key_count = data[1] % 8;
  if (size < 2 + key_count) return 0;
  {
    std::ofstream out(scratch.path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 2 + key_count),
              static_cast<std::streamsize>(size - 2 - key_count));
  }
  fuzz_kit::ResetKit();
  UseSerialLoopback();
  Session().DoorActive = true;
  InstallConsoleHooks();  // as the door's start does
  Session().AnsiOn = (data[0] & 0x80) != 0;
  Session().AvatarOn = (data[0] & 0x40) != 0;
  Session().ExitInfoRecord.SetScreenLength(data[0] & 0x3F);
  Session().ExitInfoRecord.SetTimeLeft(2);  // a wait for Enter without one ends in time
  SetFossilPort(0);
  AssignCrt(StdInput);
  TextReset(StdInput);
  AssignCrt(StdOutput);
  TextRewrite(StdOutput);
  InstallDoorDevice();
  PushLocalKeys(std::string(reinterpret_cast<const char*>(data + 2), key_count));
  PushLocalKeys(std::string(64, '='));
  g_name = DosPathOf(scratch.path);
  fuzz_kit::RunsThrough(ShowFile);
  fuzz_kit::ResetKit();
  return 0;
}
