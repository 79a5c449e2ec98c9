// A child process on a fresh pseudo-terminal of a given size.
#pragma once

#include <pty.h>
#include <sys/types.h>

namespace pty_test {

// forkpty with the window size set: 0 in the child, its pid in the parent (master then set).
inline pid_t ForkInPty(int& master, int rows = 25, int columns = 80) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  return ::forkpty(&master, nullptr, nullptr, &size);
}

}  // namespace pty_test
