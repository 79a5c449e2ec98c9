// Any bytes as MODEM.RA beside a missing CONFIG.RA: read up to its 1159 bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "doorkit/session/bbs_config.h"
#include "fuzz_board.h"

using namespace fuzz_board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBoardFile("MODEM.RA", data, size);
  FreshSession();
  Check(RunsThrough(LoadBbsConfig));
  const ModemConfigImage& m = Session().ModemConfigRecord;
  const std::size_t taken = size < m.kSize ? size : m.kSize;
  Check(Session().ModemLoaded && std::memcmp(m.data(), data, taken) == 0);
  Check(m.BreakOnPurge() == (size > 10 && data[10] != 0));
  return 0;
}
