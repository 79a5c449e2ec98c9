// The caller's side of a telnet line in tests: connecting to the port a door listens on, and
// the data in what arrives with the door's telnet commands taken out (RFC 854: IAC IAC is a
// data byte FFh; IAC WILL/WONT/DO/DONT take one option byte; IAC SB ... IAC SE is a
// subnegotiation; any other IAC command is two bytes). Commands may be split across reads.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pty_test {

class TelnetFilter {
 public:
  std::string Data(std::string_view bytes) {
    std::string data;
    for (const char c : bytes) {
      const auto b = static_cast<std::uint8_t>(c);
      switch (state_) {
        case State::kData:
          if (b == kIac) state_ = State::kCommand;
          else data += c;
          break;
        case State::kCommand:
          if (b == kIac) {
            data += c;
            state_ = State::kData;
          } else if (b >= kWill && b <= kDont) {
            state_ = State::kOption;
          } else if (b == kSb) {
            state_ = State::kSub;
          } else {
            state_ = State::kData;
          }
          break;
        case State::kOption: state_ = State::kData; break;
        case State::kSub: if (b == kIac) state_ = State::kSubIac; break;
        case State::kSubIac: state_ = b == kSe ? State::kData : State::kSub; break;
      }
    }
    return data;
  }

 private:
  static constexpr std::uint8_t kIac = 255, kDont = 254, kWill = 251, kSb = 250, kSe = 240;
  enum class State { kData, kCommand, kOption, kSub, kSubIac };
  State state_ = State::kData;
};

// A TCP connection to 127.0.0.1:port; -1 when refused.
inline int ConnectToLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The port in "<prefix><port> ..." of a screen row or a log line; 0 until the number is
// there whole (something follows it).
inline int PortAfter(const std::string& text, const std::string& prefix) {
  const auto at = text.find(prefix);
  if (at == std::string::npos) return 0;
  int port = 0;
  auto i = at + prefix.size();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && port <= 65535; ++i)
    port = port * 10 + (text[i] - '0');
  return i < text.size() && port <= 65535 ? port : 0;
}

}  // namespace pty_test
