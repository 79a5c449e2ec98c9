// Any bytes as a .RAL language file: every text number the index promises, and one past it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "doorkit/session/language_file.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  const std::span<const std::uint8_t> file(data, size);
  const std::uint32_t count = RalTextCount(file);
  const std::uint32_t last = count < 2048 ? count + 1 : 2048;
  for (std::uint32_t n = 0; n <= last; ++n)
    (void)LangTextFromRal(file, static_cast<std::uint16_t>(n));
  (void)LangTextFromRal(file, static_cast<std::uint16_t>(count));
  return 0;
}
