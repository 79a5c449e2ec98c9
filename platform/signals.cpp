#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

#include "platform/runtime.h"

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_pending{0};

void DefaultAction(int) { Halt(0); }
SignalAction g_action = DefaultAction;

void OnSignal(int number) {
  const int saved_errno = errno;
  g_pending.store(number);
  if (g_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const auto n = write(g_pipe[1], &byte, 1);
  }
  errno = saved_errno;
}

void DrainPipe() {
  char bytes[64];
  while (g_pipe[0] >= 0 && read(g_pipe[0], bytes, sizeof bytes) > 0) {
  }
}

}  // namespace

void InstallSignalHandlers() {
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_NONBLOCK | O_CLOEXEC) != 0) g_pipe[0] = g_pipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaction(number, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // Beyond the file size limit (ulimit -f) a write fails with EFBIG instead of killing the
  // program before it has written its records back.
  signal(SIGXFSZ, SIG_IGN);
}

int SignalPipeFd() { return g_pipe[0]; }

int TakePendingSignal() {
  DrainPipe();
  return g_pending.exchange(0);
}

void SetSignalAction(SignalAction action) { g_action = action ? action : DefaultAction; }

void DispatchPendingSignal() {
  if (g_pending.load() == 0) return;
  if (const int number = TakePendingSignal(); number != 0) g_action(number);
}

void ActOnSignal(int signal_number) { g_action(signal_number); }
