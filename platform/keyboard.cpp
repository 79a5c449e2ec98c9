#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cerrno>
#include <deque>

#include "platform/clock.h"
#include "platform/kernel_clock.h"
#include "platform/key_decoder.h"
#include "platform/wait.h"

std::deque<std::uint8_t> LocalKeyBuffer;
KeyDecoder LocalKeyDecoder;

namespace {

constexpr int kReadsPerPump = 4;
// Keys the queue holds at most.
constexpr std::size_t kKeysHeld = 4096;

std::uint8_t g_shift_flags = 0;
int g_input_fd = -1;
std::int64_t g_last_byte_ms = 0;  // when the bytes now pending arrived (the ESC wait)
std::int64_t g_last_look_ms = -1;  // the terminal was last asked then (coarse clock) ...
std::uint64_t g_waits_at_look = 0;  // ... after this many waits

// A full queue drops what comes (as the PC's keyboard buffer does), whole pieces only, so
// that no extended key loses its scan code.
void Queue(const DecodedKeys& decoded) {
  if (decoded.pc_keys.empty() || LocalKeyBuffer.size() + decoded.pc_keys.size() > kKeysHeld) return;
  for (char c : decoded.pc_keys) LocalKeyBuffer.push_back(static_cast<std::uint8_t>(c));
  g_shift_flags = decoded.shift_flags;
}

// The terminal is gone (hang-up, end of input): stop watching it, or every wait would
// return at once.
void LoseInput() {
  UnwatchDescriptor(g_input_fd);
  g_input_fd = -1;
  Queue(DecodeKeys(LocalKeyDecoder, {}, true));
}

// Whether to ask the terminal now: at most once a millisecond of the coarse steady clock
// (a key check per byte of output must not cost a system call per byte), and always after
// a wait, which a key may have ended, unless that wait found the terminal with nothing to
// read: its poll was the look. With a time source installed every check asks.
bool TerminalLookDue() {
  if (InstalledTimeSource() != nullptr) return true;
  timespec ts{};
  ReadKernelClock(CLOCK_MONOTONIC_COARSE, &ts);
  const std::int64_t now_ms = ts.tv_sec * 1000LL + ts.tv_nsec / 1'000'000;
  const bool after_wait = WaitsMade() != g_waits_at_look;
  if (now_ms == g_last_look_ms && !after_wait) return false;
  g_last_look_ms = now_ms;
  g_waits_at_look = WaitsMade();
  return !(after_wait && QuietAtLastWait(g_input_fd));
}

// Reads what the terminal has sent so far, without blocking, but at most a few buffers a
// call: a terminal that never stops sending (a paste without end) must not hold the program.
void ReadTerminal() {
  for (int reads = 0; reads < kReadsPerPump && g_input_fd >= 0; ++reads) {
    pollfd p{g_input_fd, POLLIN, 0};
    const int ready = poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if ((p.revents & POLLIN) == 0) {
      LoseInput();
      break;
    }
    char bytes[256];
    const ssize_t n = read(g_input_fd, bytes, sizeof bytes);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) {
      LoseInput();
      break;
    }
    Queue(DecodeKeys(LocalKeyDecoder, {bytes, static_cast<std::size_t>(n)}, false));
    g_last_byte_ms = SteadyMs();
    if (static_cast<std::size_t>(n) < sizeof bytes) break;
  }
}

// Takes in what the terminal has sent, when it is time to ask, and a lone ESC once the
// escape wait is over.
[[gnu::hot]] void PumpTerminal() {
  if (g_input_fd >= 0 && TerminalLookDue()) ReadTerminal();
  if (KeysPending(LocalKeyDecoder) && EscapeWaitOver(SteadyMs() - g_last_byte_ms))
    Queue(DecodeKeys(LocalKeyDecoder, {}, true));
}

// How long the next wait for a key may block: until the next tick, or less while a
// sequence waits for its rest.
int KeyWaitMs() {
  int timeout_ms = MsToNextTick();
  if (KeysPending(LocalKeyDecoder)) {
    const std::int64_t left_ms = kEscapeWaitMs - (SteadyMs() - g_last_byte_ms);
    timeout_ms = static_cast<int>(std::clamp<std::int64_t>(left_ms, 1, timeout_ms));
  }
  return timeout_ms;
}

}  // namespace

bool LocalKeyPressed() {
  PumpTerminal();
  return !LocalKeyBuffer.empty();
}

void DropLocalKeys() {
  PumpTerminal();
  LocalKeyBuffer.clear();
}

std::uint8_t LocalReadKey() {
  while (!LocalKeyPressed()) WaitForInput(KeyWaitMs());
  const std::uint8_t key = LocalKeyBuffer.front();
  LocalKeyBuffer.pop_front();
  return key;
}

std::uint8_t ShiftFlags() { return g_shift_flags; }

void SetKeyboardInput(int fd) {
  if (g_input_fd >= 0 && g_input_fd != fd) UnwatchDescriptor(g_input_fd);
  g_input_fd = fd;
  LocalKeyDecoder = {};
  g_last_look_ms = -1;
  if (fd >= 0) WatchDescriptor(fd);
}

void QueueLocalKeys(std::string_view pc_keys) {
  for (char c : pc_keys) LocalKeyBuffer.push_back(static_cast<std::uint8_t>(c));
}
void SetShiftFlags(std::uint8_t flags) { g_shift_flags = flags; }
void ResetKeyboard() {
  LocalKeyBuffer.clear();
  g_shift_flags = 0;
  SetKeyboardInput(-1);
  g_last_byte_ms = 0;
}
