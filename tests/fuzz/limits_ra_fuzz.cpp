// Any bytes as LIMITS.RA, for a few new security levels: whole records give a time left of
// at least one minute, a partial last record a run-time error.
#include <cstddef>
#include <cstdint>

#include "doorkit/session/limits.h"
#include "fuzz_board.h"

using namespace fuzz_board;

namespace {
std::uint16_t g_level = 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBoardFile("LIMITS.RA", data, size);
  for (const std::uint16_t level : {0, 5, 100, 65535}) {
    FreshSession();
    Session().ExitInfoRecord.SetMinutesUsed(size > 0 ? static_cast<std::int16_t>(data[0] * 300 - 32768) : 0);
    Session().ExitInfoRecord.SetBaudRate(size > 1 ? static_cast<std::uint16_t>(data[1] * 300) : 0);
    g_level = level;
    const bool returned = RunsThrough([] { ApplyLimits(g_level); });
    Check(returned == (size % 80 == 0));
    Check(!returned || (Session().ExitInfoRecord.Security() == level &&
                        Session().ExitInfoRecord.TimeLeft() >= 1));
    Check(FileMode == 2);
  }
  return 0;
}
