// Any bytes as CONFIG.RA and as MODEM.RA: the images hold the files' first bytes and zeros
// after them, and every accessor stays inside its image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "doorkit/session/bbs_config.h"
#include "doorkit/session/node_activity.h"
#include "fuzz_board.h"

using namespace fuzz_board;

namespace {

// Compares through both views of the image: the raw bytes from data() for the part the file
// filled, then U8() for each offset after it.
template <typename Image>
void CheckImage(const Image& image, const std::uint8_t* data, std::size_t size) {
  // A 10-byte file gives taken = 10, so offsets 10 up to kSize - 1 must read 0. A file longer than
  // the image is compared over its first kSize bytes only.
  const std::size_t taken = size < Image::kSize ? size : Image::kSize;
  Check(std::memcmp(image.data(), data, taken) == 0);
  for (std::size_t at = taken; at < Image::kSize; ++at) Check(image.U8(at) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBoardFile("CONFIG.RA", data, size);
  WriteBoardFile("MODEM.RA", data, size);
  FreshSession();
  Check(RunsThrough(LoadBbsConfig));
  const BbsConfigImage& c = Session().BbsConfigRecord;
  CheckImage(c, data, size);
  CheckImage(Session().ModemConfigRecord, data, size);
  // Adding up the lengths makes each accessor run on whatever length bytes the input left in the
  // image; the limit checked below is only a loose ceiling on the sum.
  std::size_t total = c.TextFilesDir().size() + c.MsgBaseDir().size() + c.SystemDir().size() +
                      c.BbsName().size() + c.SysopName().size() + c.LogFileName().size() +
                      c.ExternalChatCmd().size() + c.ActivityDir().size() + ActivityFileName().size();
  for (std::size_t day = 0; day < kWeekdays; ++day)
    total += c.PageStartTimes(day).size() + c.PageEndTimes(day).size();
  Check(total < 100000);
  return 0;
}
