// Any bytes as this line's node message file, shown through the door's text device to a
// remote ANSI caller (the serial loopback) on a board with several lines. The first byte
// is how many Enter keys wait (for the ^A pauses); a pause without one ends with the
// caller's time on the test clock. Afterwards the file is gone unless the session ended.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "doorkit/console/default_hooks.h"
#include "doorkit/console/node_messages.h"
#include "doorkit/door.h"
#include "doorkit/terminal/abort_keys.h"
#include "doorkit/terminal/avatar_filter.h"
#include "doorkit/terminal/backtick_codes.h"
#include "doorkit/terminal/door_device.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "doorkit/terminal/local_ansi.h"
#include "doorkit/terminal/ra_control_codes.h"
#include "doorkit/terminal/remote_terminal.h"
#include "fuzz_board.h"
#include "platform/keyboard.h"
#include "platform/serial.h"
#include "testing/serial_loopback.h"
#include "testing/scripted_keys.h"
#include "testing/serial_loopback.h"
#include "testing/test_clock.h"

using namespace fuzz_board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  WriteBoardFile("NODE1.RA", data + 1, size - 1);
  FreshSession();
  UseTestClock(2026, 12, 22, 21, 0, 0);
  ResetRemoteTerminal();
  ResetAvatarFilter();
  ResetLocalAnsi();
  ResetFossil();
  UseSerialLoopback();
  ResetKeyboard();
  ResetKeyQueues();
  ResetAbortKeys();
  ResetBacktickCodes();
  ResetRaControlCodes();
  DoorSession& s = Session();
  s.DoorActive = true;
  InstallConsoleHooks();  // as the door's start does
  s.LineNumber = 1;
  s.BbsConfigRecord.SetMultiLine(true);
  s.ExitInfoRecord.SetTimeLeft(2);
  s.ExitInfoRecord.SetStatusPage(10);
  SetFossilPort(0);
  AssignCrt(StdInput);
  TextReset(StdInput);
  AssignCrt(StdOutput);
  TextRewrite(StdOutput);
  InstallDoorDevice();
  PushLocalKeys(std::string(data[0] % 16, '\r'));
  const bool returned = RunsThrough(ShowNodeMessages);
  Check(!returned || !std::filesystem::exists(TheBoard().dir / "NODE1.RA"));
  ResetRunTime();
  ResetFossil();
  ResetSerial();
  return 0;
}
