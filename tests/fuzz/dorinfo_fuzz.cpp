// Any bytes as DORINFO1.DEF, read for a caller of another BBS and under RemoteAccess.
#include <cstddef>
#include <cstdint>

#include "doorkit/session/dorinfo.h"
#include "fuzz_board.h"

using namespace fuzz_board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBoardFile("DORINFO1.DEF", data, size);
  for (const bool loaded : {false, true}) {
    FreshSession();
    Session().ExitInfoLoaded = loaded;
    Session().ConfigLoaded = loaded;
    Check(RunsThrough(ReadDorInfo));
    Check(Session().ComPort <= 9);
    Check(Session().ExitInfoRecord.UserName().size() <= 35);
  }
  return 0;
}
