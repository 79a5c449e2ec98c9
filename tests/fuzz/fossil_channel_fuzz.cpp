// Any text as TUVO_FOSSIL: the channel it names, or none; never a channel with a part missing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/serial.h"
#include "platform/serial/serial_line.h"
#include "tests/fuzz/fuzz_kit.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::unsetenv("TUVO_FOSSIL");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_kit::ResetKit();
  if (size < 2) return 0;
  const auto fossil_port = static_cast<std::uint16_t>(data[0] | data[1] << 8);
  const std::string_view value(reinterpret_cast<const char*>(data) + 2, size - 2);
  const auto channel = ParseChannel(value, fossil_port);
  if (channel) {
    switch (channel->kind) {
      case ChannelKind::kFd:
        if (channel->fd < 0) std::abort();
        break;
      case ChannelKind::kConnect:
      case ChannelKind::kListen:
        if (channel->host.empty() || channel->port.empty()) std::abort();
        break;
      case ChannelKind::kDevice:
        if (channel->path.empty()) std::abort();
        break;
      case ChannelKind::kStdio:
        break;
    }
  }
  // The same text as the drop file's channel, read with TUVO_FOSSIL unset. Never through
  // setenv: the C library keeps every value it was ever given, so a run of hours would fill
  // the memory with them.
  SerialSetDefaultChannel(value);
  const auto as_default = ParseChannel(value, 0);
  if (SerialUsesStdio() != (as_default && as_default->kind == ChannelKind::kStdio)) std::abort();
  return 0;
}
