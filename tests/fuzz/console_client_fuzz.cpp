// What a sysop's client sends to a door's console socket: the request line, then keys, in
// pieces the input chooses. The door must never crash, never block, and take the keys only
// from an attached client.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/console_socket.h"
#include "platform/keyboard.h"
#include "testing/test_clock.h"

namespace {

const std::string& SocketPath() {
  static const std::string path = [] {
    const std::string dir = std::filesystem::temp_directory_path() / ("tuvo_console_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir + "/node1.sock";
  }();
  return path;
}

int Connect() {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  UseTestClock(2026, 12, 22, 12, 0, 0);  // the request wait passes at once
  std::string error;
  if (!ConsoleSocketServing() && !ConsoleSocketStart(SocketPath(), error)) __builtin_trap();
  const int client = Connect();
  if (client < 0) __builtin_trap();
  std::size_t at = 0;
  while (at < size) {
    const std::size_t piece = 1 + data[at] % 64;  // each piece is told its length first
    ++at;
    const std::size_t n = piece < size - at ? piece : size - at;
    if (n > 0) (void)::send(client, data + at, n, MSG_DONTWAIT | MSG_NOSIGNAL);
    at += n;
    ConsoleSocketService();
    while (LocalKeyPressed()) (void)LocalReadKey();
  }
  ::close(client);
  for (int i = 0; i < 3; ++i) {
    AdvanceTestClock(1000);
    ConsoleSocketService();
    while (LocalKeyPressed()) (void)LocalReadKey();
  }
  return 0;
}
