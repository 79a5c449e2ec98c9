#include "platform/resize_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

int g_pipe[2] = {-1, -1};
volatile std::sig_atomic_t g_changed = 0;

// Async-signal-safe: a flag and one byte into a non-blocking pipe.
void OnWindowChange(int) {
  const int saved_errno = errno;
  g_changed = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved_errno;
}

}  // namespace

int WatchWindowSize() {
  if (g_pipe[0] >= 0) return g_pipe[0];
  if (pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) return g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnWindowChange;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  return g_pipe[0];
}

bool TakeWindowSizeChange() {
  // The flag first: a change that comes while the pipe is emptied stays noted for the next
  // call (every present asks).
  const bool changed = g_changed != 0;
  g_changed = 0;
  char bytes[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
  return changed;
}

void ResetResizeSignal() { TakeWindowSizeChange(); }
