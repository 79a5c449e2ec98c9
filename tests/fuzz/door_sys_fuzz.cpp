// Any bytes as DOOR.SYS, read for a caller of a board that leaves nothing else.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "doorkit/session/door_sys.h"
#include "fuzz_board.h"
#include "platform/serial.h"

using namespace fuzz_board;

// Parses the input from memory to check the fields, then has ReadDoorSys read the same bytes from
// a file into a fresh session.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const DoorSysResult parsed = ParseDoorSys(std::string_view(reinterpret_cast<const char*>(data), size));
  // Either a caller with an empty problem, or no caller and a problem text.
  Check(parsed.caller.has_value() != !parsed.problem.empty());
  if (parsed.caller) {
    Check(parsed.caller->name.size() <= 35 && parsed.caller->alias.size() <= 35);
    Check(parsed.caller->location.size() <= 25);
    Check(parsed.caller->time_left <= 32767 && parsed.caller->node >= 1);
  }
  WriteBoardFile("DOOR.SYS", data, size);
  FreshSession();
  Session().DoorSysFile = "DOOR.SYS";
  // The result is ignored, since bad input may end the program here.
  RunsThrough(ReadDoorSys);
  Check(Session().ExitInfoRecord.UserName().size() <= 35);
  ResetSerial();
  return 0;
}
