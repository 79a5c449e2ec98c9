// Any bytes as a TUVO_FOSSIL value: what channel they name, with every port number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/serial/serial_line.h"

// Parses each input three times, with port 0, port 3 and kNoComPort. A value that names no channel
// is a valid outcome and is skipped; a channel that is returned must carry the parts its kind
// needs, or the run aborts.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view value(reinterpret_cast<const char*>(data), size);
  for (const std::uint16_t port : {std::uint16_t{0}, std::uint16_t{3}, kNoComPort}) {
    const auto channel = ParseChannel(value, port);
    if (!channel) continue;
    if (channel->kind == ChannelKind::kFd && channel->fd < 0) std::abort();
    if (channel->kind == ChannelKind::kDevice && channel->path.empty()) std::abort();
    if ((channel->kind == ChannelKind::kConnect || channel->kind == ChannelKind::kListen) &&
        (channel->host.empty() || channel->port.empty()))
      std::abort();
  }
  return 0;
}
