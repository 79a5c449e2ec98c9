// Any bytes as DOOR32.SYS, read for a caller of a board that leaves nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doorkit/session/door32.h"
#include "fuzz_board.h"
#include "platform/serial.h"

using namespace fuzz_board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Door32Result parsed = ParseDoor32(std::string_view(reinterpret_cast<const char*>(data), size));
  // Exactly one of the two must be present: a caller with an empty problem text, or no caller and
  // a problem that says why.
  Check(parsed.caller.has_value() != !parsed.problem.empty());
  if (parsed.caller) {
    Check(parsed.caller->real_name.size() <= 35 && parsed.caller->handle_name.size() <= 35);
    Check(parsed.caller->time_left <= kDoor32MaxMinutes && parsed.caller->node >= 1);
  }
  WriteBoardFile("DOOR32.SYS", data, size);
  FreshSession();
  Session().Door32File = "DOOR32.SYS";
  // The result is not checked, because the reader may end the program on a bad file; the name
  // limit below must hold either way.
  RunsThrough(ReadDoor32);
  Check(Session().ExitInfoRecord.UserName().size() <= 35);
  ResetSerial();
  return 0;
}
