// Any bytes as USERON.BBS: the node of the caller's last record, or the node as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "doorkit/session/dorinfo.h"
#include "fuzz_board.h"

using namespace fuzz_board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBoardFile("USERON.BBS", data, size);
  FreshSession();
  Session().ExitInfoRecord.SetUserName("Ola Nordmann");
  Session().LineNumber = 1;
  Check(RunsThrough(LineFromUserOn));
  std::uint8_t want = 1;
  for (std::size_t at = 0; at + 214 <= size; at += 214)
    if (data[at] == 12 && std::memcmp(data + at + 1, "Ola Nordmann", 12) == 0) want = data[at + 72];
  Check(Session().LineNumber == want);
  return 0;
}
