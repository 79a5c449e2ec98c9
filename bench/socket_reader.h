// The caller's end of a socket pair for the benchmarks: a thread reads and drops everything
// the door sends, as fast as it comes. The door's end is door_fd().
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <thread>

class SocketReader {
 public:
  SocketReader() {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv_) != 0) return;
    reader_ = std::thread([fd = sv_[1]] {
      char buf[65536];
      while (read(fd, buf, sizeof buf) > 0) {
      }
    });
  }
  ~SocketReader() {
    if (sv_[0] < 0) return;
    shutdown(sv_[0], SHUT_RDWR);
    reader_.join();
    close(sv_[0]);
    close(sv_[1]);
  }
  SocketReader(const SocketReader&) = delete;
  SocketReader& operator=(const SocketReader&) = delete;

  bool ok() const { return sv_[0] >= 0; }
  int door_fd() const { return sv_[0]; }

 private:
  int sv_[2] = {-1, -1};
  std::thread reader_;
};
