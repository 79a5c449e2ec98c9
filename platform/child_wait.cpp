#include "platform/child_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "platform/signals.h"

namespace {

int g_child_pipe[2] = {-1, -1};
struct sigaction g_previous_chld {};
bool g_watching = false;

void OnChild(int) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const auto n = write(g_child_pipe[1], &byte, 1);
  errno = saved_errno;
}

// A real program takes real time, also under the test clock.
std::int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1'000'000;
}

void DrainChildPipe() {
  char bytes[64];
  while (read(g_child_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

// To the program's process group when it has one of its own (its pid), so that everything
// it started hears it; else to the program alone.
void Signal(pid_t pid, int signal_number) {
  if (kill(-pid, signal_number) != 0) kill(pid, signal_number);
}

void PassOn(pid_t pid, int signal_number) {
  Signal(pid, signal_number);
  Signal(pid, SIGCONT);  // a stopped program must see it too
}

}  // namespace

void StartChildWatch() {
  if (g_child_pipe[0] < 0 && pipe2(g_child_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_child_pipe[0] = g_child_pipe[1] = -1;
  DrainChildPipe();
  struct sigaction sa {};
  sa.sa_handler = OnChild;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGCHLD, &sa, &g_previous_chld);
  g_watching = true;
}

void StopChildWatch() {
  if (!g_watching) return;
  sigaction(SIGCHLD, &g_previous_chld, nullptr);
  g_watching = false;
}

int WaitForChild(pid_t pid) {
  int ending_signal = 0;
  std::int64_t kill_at_ms = -1;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (r == pid && WIFSTOPPED(status)) {
      Signal(pid, SIGCONT);
      continue;
    }
    if (r == pid || (r < 0 && errno != EINTR)) return ending_signal;

    pollfd fds[2] = {{g_child_pipe[0], POLLIN, 0}, {SignalPipeFd(), POLLIN, 0}};
    const nfds_t count = SignalPipeFd() >= 0 ? 2 : 1;
    int timeout_ms = -1;
    if (kill_at_ms >= 0) timeout_ms = static_cast<int>(kill_at_ms - MonotonicMs());
    if (kill_at_ms >= 0 && timeout_ms <= 0) {
      Signal(pid, SIGKILL);
      kill(pid, SIGKILL);  // the program itself, should it have left its group
      timeout_ms = -1;  // only the end is left to wait for
      kill_at_ms = -1;
    }
    poll(fds, count, timeout_ms);
    DrainChildPipe();
    if (count == 2 && (fds[1].revents & POLLIN)) {
      if (const int number = TakePendingSignal(); number != 0) {
        PassOn(pid, number);
        if (ending_signal == 0) {
          ending_signal = number;
          kill_at_ms = MonotonicMs() + kChildGraceMs;
        }
      }
    }
  }
}

void ResetChildWait() {
  StopChildWatch();
  DrainChildPipe();
}
