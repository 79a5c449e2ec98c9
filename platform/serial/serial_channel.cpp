// What a TUVO_FOSSIL value names.
#include <charconv>

#include "platform/serial/serial_line.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// A port given as a number is one of 0-65535: the resolver would take 99999 as 34463.
bool NumberIsAPort(std::string_view port) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
  return error == std::errc{} && end == port.data() + port.size() && value <= 65535;
}

// A service name ("telnet") rather than a number.
bool PortIsAName(std::string_view port) {
  return port.find_first_not_of("0123456789") != std::string_view::npos;
}

// "HOST:PORT", split at the last colon; "[v6 address]:PORT" loses its brackets.
bool SplitHostPort(std::string_view text, ChannelChoice& channel) {
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos || colon + 1 >= text.size()) return false;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) return false;
  const std::string_view port = text.substr(colon + 1);
  if (!PortIsAName(port) && !NumberIsAPort(port)) return false;
  channel.host = host;
  channel.port = port;
  return true;
}

}  // namespace

std::optional<ChannelChoice> ParseChannel(std::string_view value, std::uint16_t fossil_port) {
  ChannelChoice channel;
  // Options after the channel, in any order: "/dev/ttyUSB0+nocd+utf8".
  for (bool found = true; found;) {
    found = false;
    for (const std::string_view suffix : {"+telnet", "+raw", "+utf8", "+nocd"}) {
      if (value.size() < suffix.size() || value.substr(value.size() - suffix.size()) != suffix) continue;
      if (suffix == "+telnet" || suffix == "+raw") {
        if (!channel.telnet) channel.telnet = suffix == "+telnet";  // the last one written wins
      } else if (suffix == "+utf8") {
        channel.utf8 = true;
      } else {
        channel.no_cd = true;
      }
      value.remove_suffix(suffix.size());
      found = true;
    }
  }
  if (value.empty()) {
    if (fossil_port == kNoComPort) return std::nullopt;
    channel.kind = ChannelKind::kDevice;
    channel.path = "/dev/ttyS" + std::to_string(fossil_port);
  } else if (value == "stdio") {
    channel.kind = ChannelKind::kStdio;
  } else if (StartsWith(value, "fd:")) {
    channel.kind = ChannelKind::kFd;
    // "fd:N" reads and writes one descriptor; "fd:N,M" reads N and writes M.
    const std::string_view digits = value.substr(3);
    const char* const last = digits.data() + digits.size();
    std::from_chars_result read = std::from_chars(digits.data(), last, channel.fd);
    channel.out_fd = channel.fd;
    if (read.ec == std::errc() && read.ptr != last && *read.ptr == ',')
      read = std::from_chars(read.ptr + 1, last, channel.out_fd);
    if (read.ec != std::errc() || read.ptr != last || channel.fd < 0 || channel.out_fd < 0) return std::nullopt;
  } else if (StartsWith(value, "connect:")) {
    channel.kind = ChannelKind::kConnect;
    if (!SplitHostPort(value.substr(8), channel)) return std::nullopt;
  } else if (StartsWith(value, "listen:")) {
    channel.kind = ChannelKind::kListen;
    if (!SplitHostPort(value.substr(7), channel)) return std::nullopt;
  } else if (StartsWith(value, "/")) {
    channel.kind = ChannelKind::kDevice;
    channel.path = value;
  } else {
    return std::nullopt;
  }
  return channel;
}
