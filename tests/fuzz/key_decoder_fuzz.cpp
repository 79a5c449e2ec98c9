// Terminal input through the key decoder, cut into reads at places the input chooses.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/key_decoder.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  if (size == 0) return 0;
  const std::size_t cut = data[0] % size;  // the first byte says where the first read ends
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = cut < input.size() ? cut : input.size();
  KeyDecoder decoder;
  DecodeKeys(decoder, input.substr(0, split), false);
  DecodeKeys(decoder, input.substr(split), false);
  if (decoder.pending.size() > 40) __builtin_trap();  // a partial sequence stays short
  DecodeKeys(decoder, {}, true);
  if (KeysPending(decoder)) __builtin_trap();  // after the escape wait nothing is left
  return 0;
}
