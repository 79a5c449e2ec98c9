#include "platform/resize_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<bool> g_changed{false};
static_assert(std::atomic<bool>::is_always_lock_free);  // so the handler may set it

// Async-signal-safe: one byte into a non-blocking pipe, then the flag. The byte goes first,
// so the flag set means the byte is there to be emptied.
void OnWindowChange(int) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  g_changed.store(true);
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

[[gnu::hot]] bool TakeWindowSizeChange() {
  // The flag first, taken in one step: a change that comes while the pipe is emptied stays
  // noted for the next call (every present asks). Without a change the pipe is empty, and
  // is not read: every frame asks.
  if (!g_changed.exchange(false)) return false;
  char bytes[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
  return true;
}

void ResetResizeSignal() { TakeWindowSizeChange(); }
