// File names both ways: any host name (the bytes of a directory listing) becomes a DOS name
// of at most as many bytes, and every DOS name comes back from the disk as it was written.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (DosNameOf(input).size() > input.size()) __builtin_trap();
  const std::string dos(input.substr(0, input.find('\0')));
  if (DosNameOf(HostNameOf(dos)) != dos) __builtin_trap();
  return 0;
}
