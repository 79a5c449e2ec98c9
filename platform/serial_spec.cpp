// What a TUVO_FOSSIL value names.
#include <charconv>

#include "platform/serial_line.h"

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr stops at the end of a short text, so a text shorter than the prefix compares unequal
  // instead of throwing.
  return text.substr(0, prefix.size()) == prefix;
}

// "HOST:PORT", split at the last colon; "[v6 address]:PORT" loses its brackets.
bool SplitHostPort(std::string_view text, ChannelSpec& spec) {
  const auto colon = text.rfind(':');
  // A colon in last place leaves no port, so "host:" fails. Otherwise the port is kept as text and
  // not checked for digits.
  if (colon == std::string_view::npos || colon + 1 >= text.size()) return false;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  if (host.empty()) return false;
  spec.host = host;
  spec.port = text.substr(colon + 1);
  return true;
}

}  // namespace

std::optional<ChannelSpec> ParseChannelSpec(std::string_view value, std::uint16_t fossil_port) {
  ChannelSpec spec;
  for (const auto& [suffix, telnet] : {std::pair{std::string_view("+telnet"), true},
                                       std::pair{std::string_view("+raw"), false}}) {
    // The suffix comes off before the kind is judged: "stdio+telnet" sets telnet and goes on as
    // "stdio", and "+raw" alone goes on as the empty value. At most one suffix is removed.
    if (value.size() >= suffix.size() && value.substr(value.size() - suffix.size()) == suffix) {
      spec.telnet = telnet;
      value.remove_suffix(suffix.size());
      break;
    }
  }
  if (value.empty()) {
    spec.kind = ChannelKind::kDevice;
    spec.path = "/dev/ttyS" + std::to_string(fossil_port);
  } else if (value == "stdio") {
    spec.kind = ChannelKind::kStdio;
  } else if (StartsWith(value, "fd:")) {
    spec.kind = ChannelKind::kFd;
    const std::string_view digits = value.substr(3);
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), spec.fd);
    // The number must fill the whole rest: "fd:" and "fd:7x" fail because from_chars finds no
    // number or stops early, while "fd:-1" parses and is turned down by the sign check.
    if (error != std::errc() || end != digits.data() + digits.size() || spec.fd < 0) return std::nullopt;
  } else if (StartsWith(value, "connect:")) {
    spec.kind = ChannelKind::kConnect;
    if (!SplitHostPort(value.substr(8), spec)) return std::nullopt;
  } else if (StartsWith(value, "listen:")) {
    spec.kind = ChannelKind::kListen;
    if (!SplitHostPort(value.substr(7), spec)) return std::nullopt;
  } else if (StartsWith(value, "/")) {
    spec.kind = ChannelKind::kDevice;
    spec.path = value;
  } else {
    return std::nullopt;
  }
  return spec;
}
