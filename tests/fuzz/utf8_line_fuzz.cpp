// Any bytes as what a UTF-8 caller types (in pieces of any size), and as the door's output
// to such a caller, byte by byte and in blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/utf8_line.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Utf8Line line;
  std::string keys;
  // The first byte sets the size of the reads.
  const std::size_t piece = size > 0 ? data[0] % 7 + 1 : 1;
  for (std::size_t at = 0; at < size; at += piece) line.Decode(bytes.substr(at, piece), keys);
  Check(keys.size() <= size);
  for (const bool avatar : {false, true}) {
    Utf8Line out;
    out.SetAvatarCommands(avatar);
    std::string sent;
    for (const std::uint8_t b : bytes) out.Encode(b, sent);
    Check(sent.size() <= 3 * size);
    // In blocks of the piece size, the same bytes as one by one.
    Utf8Line blocks;
    blocks.SetAvatarCommands(avatar);
    std::string sent_in_blocks;
    for (std::size_t at = 0; at < size; at += piece * 5) blocks.Encode(bytes.substr(at, piece * 5), sent_in_blocks);
    Check(sent_in_blocks == sent);
  }
  return 0;
}
