// The caller on a TCP connection: one the door makes back to the board (connect, raw), or
// one telnet caller it accepts itself (listen, for trying a door out). An inherited socket
// (fd:N) is opened by serial_fd.cpp.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/screen.h"
#include "platform/serial/serial_line.h"
#include "platform/signals.h"
#include "platform/wait.h"

namespace {

std::atomic<int> g_listening_port{0};

// A silent peer is probed after a minute, then every 15 s; four probes unanswered end it.
constexpr int kKeepAliveIdleS = 60;
constexpr int kKeepAliveIntervalS = 15;
constexpr int kKeepAliveProbes = 4;

struct AddrInfoFree {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoFree>;

std::string Address(std::string_view how, const std::string& host, const std::string& port) {
  return std::string(how) + " " + host + ":" + port;
}

AddrInfoList Resolve(const std::string& what, const std::string& host, const std::string& port, bool passive) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = passive ? AI_PASSIVE : 0;
  addrinfo* list = nullptr;
  if (const int error = getaddrinfo(host.c_str(), port.c_str(), &hints, &list); error != 0) {
    NoteLineFailure(what, error == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(error));
    return nullptr;
  }
  return AddrInfoList(list);
}

// Small writes (a key's echo) go out at once: the driver gathers bytes itself.
void NoDelay(int fd) {
  const int on = 1;
  NoteSystemCall();
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

void KeepAlive(int fd) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  NoteSystemCall();
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return;
  if (address.ss_family != AF_INET && address.ss_family != AF_INET6) return;
  const int on = 1;
  NoteSystemCall();
  setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  for (const auto& [option, value] : {std::pair{TCP_KEEPIDLE, kKeepAliveIdleS},
                                     std::pair{TCP_KEEPINTVL, kKeepAliveIntervalS},
                                     std::pair{TCP_KEEPCNT, kKeepAliveProbes}}) {
    NoteSystemCall();
    setsockopt(fd, IPPROTO_TCP, option, &value, sizeof value);
  }
}

namespace {

void UseSocket(int fd, SerialLine& line) {
  NoDelay(fd);
  KeepAlive(fd);
  line.in_fd = line.out_fd = fd;
  line.in_kind = line.out_kind = FdKind::kSocket;
  line.owns_fds = true;
}

// "HOST:PORT" of a bound socket, numeric ("[::1]:2323" for IPv6): with port 0 the system
// chose the port, and this is where the sysop learns it.
std::string BoundAddress(const sockaddr_storage& bound, socklen_t len) {
  char host[NI_MAXHOST] = "";
  char port[NI_MAXSERV] = "";
  if (getnameinfo(reinterpret_cast<const sockaddr*>(&bound), len, host, sizeof host, port, sizeof port,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0)
    return "?";
  std::string address;
  if (bound.ss_family == AF_INET6) address.append("[").append(host).append("]");
  else address.append(host);
  return address.append(":").append(port);
}

// Tells the sysop where the door waits: on the local screen, drawn before the wait blocks;
// on standard error when there is no screen to draw on.
void ShowWaitingForCaller(const std::string& address) {
  const std::string text = "Waiting for a caller on " + address + " ...";
  if (!ConsoleIsOpen()) {
    const std::string line = text + "\n";
    [[maybe_unused]] const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    return;
  }
  LocalWrite(text + "\r\n");
  PresentBeforeWait();
}

// Waits for a caller on the listening socket; a signal (the sysop giving up) ends the wait.
bool AwaitCaller(int listen_fd) {
  for (;;) {
    pollfd fds[2] = {{listen_fd, POLLIN, 0}, {SignalPipeFd(), POLLIN, 0}};
    NoteSystemCall();
    const int n = poll(fds, SignalPipeFd() >= 0 ? 2 : 1, -1);
    if (n < 0 && errno != EINTR) return false;
    if (n < 0 || (fds[1].revents & POLLIN)) {
      if (TakePendingSignal() != 0) return false;
      continue;
    }
    if (fds[0].revents & POLLIN) return true;
    if (fds[0].revents & (POLLERR | POLLNVAL)) return false;
  }
}

}  // namespace

int SerialListeningPort() { return g_listening_port.load(); }
void SetSerialListeningPort(int port) { g_listening_port.store(port); }

bool OpenConnectLine(const std::string& host, const std::string& port, SerialLine& line) {
  const std::string what = Address("connect", host, port);
  const AddrInfoList list = Resolve(what, host, port, false);
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    NoteSystemCall();
    const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
      NoteLineFailure(what, errno);
      continue;
    }
    NoteSystemCall();
    if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
      UseSocket(fd, line);
      line.telnet = false;
      return true;
    }
    NoteLineFailure(what, errno);
    close(fd);
  }
  return false;
}

bool OpenListenLine(const std::string& host, const std::string& port, SerialLine& line) {
  const std::string what = Address("listen", host, port);
  const AddrInfoList list = Resolve(what, host, port, true);
  for (const addrinfo* ai = list.get(); ai != nullptr; ai = ai->ai_next) {
    NoteSystemCall();
    const int listen_fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    if (listen_fd < 0) {
      NoteLineFailure(what, errno);
      continue;
    }
    const int on = 1;
    setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    NoteSystemCall();
    if (bind(listen_fd, ai->ai_addr, ai->ai_addrlen) != 0 || listen(listen_fd, 1) != 0) {
      NoteLineFailure(what, errno);
      close(listen_fd);
      continue;
    }
    sockaddr_storage bound{};
    socklen_t bound_len = sizeof bound;
    getsockname(listen_fd, reinterpret_cast<sockaddr*>(&bound), &bound_len);
    const int bound_port = bound.ss_family == AF_INET6
                               ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                               : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    SetSerialListeningPort(bound_port);
    ShowWaitingForCaller(BoundAddress(bound, bound_len));
    int fd = -1;
    if (AwaitCaller(listen_fd)) {
      NoteSystemCall();
      fd = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }
    // One caller only: nobody else gets in while the door runs.
    close(listen_fd);
    SetSerialListeningPort(0);
    if (fd < 0) {
      NoteLineFailure(what, "no caller came");
      return false;
    }
    UseSocket(fd, line);
    line.telnet = true;
    line.listening_side = true;
    return true;
  }
  return false;
}

void ResetSerialListeningPort() { g_listening_port.store(0); }
