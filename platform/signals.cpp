/*
 * The handler stores the signal's number and writes a byte to a non-blocking pipe, so a wait on
 * the read end wakes; ordinary code then takes the number and runs the action outside the handler.
 * There is one slot for the number, so when several signals arrive before a take, only the number
 * stored last is acted on.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace {

int g_pipe[2] = {-1, -1};
std::atomic<int> g_pending{0};

SignalAction g_default_action = nullptr;
SignalAction g_action = nullptr;  // nullptr: the default

void OnSignal(int number) {
  // write may change errno, and the interrupted code may be about to read its own.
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
  // Drained before the number is taken: a signal landing between the two leaves at worst a byte
  // with nothing pending. The other order could swallow the wake-up of a number still waiting.
  DrainPipe();
  return g_pending.exchange(0);
}

void SetSignalAction(SignalAction action) { g_action = action; }

void SetDefaultSignalAction(SignalAction action) { g_default_action = action; }

[[gnu::hot]] void DispatchPendingSignal() {
  if (g_pending.load() == 0) return;
  if (const int number = TakePendingSignal(); number != 0) ActOnSignal(number);
}

void ActOnSignal(int signal_number) {
  if (const SignalAction action = g_action ? g_action : g_default_action; action != nullptr) {
    action(signal_number);
    return;
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

void ResetSignals() {
  DrainPipe();
  g_pending.store(0);
  g_action = nullptr;
}
