// Any bytes as PAGESTAT.RA, the first 84 of them also as CONFIG.RA's paging hours (seven
// start and seven end texts with their length bytes): the setting comes back as 1 for no
// number, and the paging indicator never fails.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "doorkit/console/paging_status.h"
#include "fuzz_board.h"

using namespace fuzz_board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBoardFile("PAGESTAT.RA", data, size);
  FreshSession();
  const std::size_t hours = size < 84 ? size : 84;
  std::memcpy(Session().BbsConfigRecord.data() + 595, data, hours);
  Check(RunsThrough(+[] { (void)PagingIsOn(); }));
  const bool digit_first = size > 0 && data[0] >= '0' && data[0] <= '9';
  if (digit_first && (size == 1 || data[1] == '\r')) Check(ReadPagingStatus() == data[0] - '0');
  return 0;
}
