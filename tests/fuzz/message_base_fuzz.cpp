// Any bytes as MSGINFO.BBS and as USERS.BBS: the figures that texts show from them are the
// words the file holds (0 for a word it is too short for) and its count of whole records.
#include <cstddef>
#include <cstdint>

#include "doorkit/text/text_helpers.h"
#include "doorkit/terminal/message_base_counts.h"
#include "fuzz_board.h"

using namespace fuzz_board;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  WriteBoardFile("MSGINFO.BBS", data, size);
  WriteBoardFile("USERS.BBS", data, size);
  FreshSession();
  Session().BbsConfigRecord.SetMsgBaseDir(Session().BbsDir.view());
  for (std::size_t at = 0; at <= 4; at += 2) {
    const int word = at + 2 <= size ? data[at] | data[at + 1] << 8 : 0;
    Check(MessageInfoWord(at) == IntToText(word));
  }
  Check(UserCount() == IntToText(static_cast<std::int32_t>(size / 1016)));
  return 0;
}
