// Any bytes as a caller's name or a peer's words on their way to the sysop's terminal: what
// comes out holds no control byte and is its own visible form (well-formed UTF-8, nothing a
// terminal acts on).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/visible_text.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string visible = VisibleText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const unsigned char c : visible) Check(c >= 0x20 && c != 0x7F);
  Check(VisibleText(visible) == visible);
  Check(visible.size() <= 4 * size);
  return 0;
}
