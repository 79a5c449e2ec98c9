// The caller's bytes through the telnet filter, cut into reads where the input says.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/serial/telnet_filter.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  if (size == 0) return 0;
  TelnetFilter filter;
  std::string received, answers;
  // The first byte chooses the size of each read, so commands split across reads are tried.
  const std::size_t chunk = data[0] % 16 + 1;
  for (std::size_t at = 1; at < size; at += chunk) {
    const std::size_t count = size - at < chunk ? size - at : chunk;
    filter.Receive(data + at, count, received, answers);
  }
  if (received.size() > size) __builtin_trap();  // a filter only takes bytes away
  std::string out;
  filter.Send(reinterpret_cast<const std::uint8_t*>(received.data()), received.size(), out);
  return 0;
}
