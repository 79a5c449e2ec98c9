/*
 * Puts the program to sleep in poll() and runs the installed hooks around each sleep. Block does
 * the work for WaitForInput and, on the system clock, for SleepMs. It hands on serial output,
 * presents the screen, polls, and goes round again when only the presenter's or the change watch's
 * descriptor was ready. It also notes which watched descriptors were quiet, which QuietAtLastWait
 * answers from. Everything is file-wide state without a lock, and descriptors and hooks must be
 * set before the wait that needs them.
 */
#include "platform/wait.h"

#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

#include "platform/clock.h"
#include "platform/kernel_clock.h"
#include "platform/signals.h"

namespace {

std::vector<int> g_watched;
PresentHook g_present = nullptr;
PresentWatchHook g_present_watch = nullptr;
constexpr int kMaxPresentWatches = 4;
SerialWaitHook g_serial_wait = nullptr;
int g_change_fd = -1;
ChangeWatchHook g_change_hook = nullptr;
// The watched descriptors that had nothing to read when the last wait ended, and when it
// ended on the coarse steady clock.
std::vector<int> g_quiet;
std::int64_t g_quiet_at_ms = -1;

// The coarse clock moves on only with the kernel's tick, so readings taken within one tick are
// equal, which QuietAtLastWait relies on.
std::int64_t CoarseSteadyMs() {
  timespec ts{};
  ReadKernelClock(CLOCK_MONOTONIC_COARSE, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1'000'000;
}

// Rounded up: a wait measured in whole milliseconds would end up to one early.
[[gnu::hot]] int MsUntil(std::chrono::steady_clock::time_point deadline) {
  // With 0.4 ms left this gives 1, and a deadline already past gives 0. The floor at 0 matters,
  // because poll() takes a negative timeout as no limit.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

// The descriptors of one wait: on the stack for the handful a wait has, else on the heap.
class PollSet {
 public:
  explicit PollSet(std::size_t most) {
    if (most > kOnStack) heap_.resize(most);
    data_ = most > kOnStack ? heap_.data() : stack_;
  }
  // data_ may point into this object's own stack_, so a copied set would go on using the array of
  // the first one.
  PollSet(const PollSet&) = delete;
  PollSet& operator=(const PollSet&) = delete;
  // There is no bounds check and no growth: the size given to the constructor must cover every
  // entry pushed.
  void push_back(const pollfd& p) { data_[size_++] = p; }
  void resize(std::size_t n) { size_ = n; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  pollfd* data() { return data_; }
  pollfd* begin() { return data_; }
  pollfd* end() { return data_ + size_; }
  pollfd& operator[](std::size_t i) { return data_[i]; }
  pollfd& back() { return data_[size_ - 1]; }

 private:
  static constexpr std::size_t kOnStack = 16;
  pollfd stack_[kOnStack];
  std::vector<pollfd> heap_;
  pollfd* data_;
  std::size_t size_ = 0;
};

[[gnu::hot]] void Block(int timeout_ms, bool with_watched) {
  ++WaitCount;
  // The list is refilled only after a completed poll, so a wait on an installed time source leaves
  // it empty and QuietAtLastWait answers false.
  g_quiet.clear();
  DispatchPendingSignal();
  if (g_serial_wait != nullptr) g_serial_wait();
  if (TimeSource* source = InstalledTimeSource()) {
    PresentBeforeWait();  // tests see every frame the user would see
    source->Pass(timeout_ms);
    return;
  }
  PresentBeforeWait();
  // Room for the signal pipe, the watched descriptors, the presenter's entries and the change
  // watch. Three watched descriptors need 1 + 3 + 4 + 1 = 9 entries and stay on the stack; eleven
  // need 17 and go to the heap.
  PollSet fds(1 + (with_watched ? g_watched.size() : 0) + kMaxPresentWatches + 1);
  // The signal pipe must be entry 0, as the check after the loop looks for it there.
  if (SignalPipeFd() >= 0) fds.push_back({SignalPipeFd(), POLLIN, 0});
  if (with_watched)
    for (int fd : g_watched) fds.push_back({fd, POLLIN, 0});
  const std::size_t own = fds.size();  // the presenter's watches follow
  // Fixed once, so that rounds for the presenter, file changes or interrupted polls do not
  // lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    // The presenter is asked again each round, as what it wants watched can differ once it has
    // drawn.
    fds.resize(own);
    if (g_present_watch != nullptr) {
      pollfd extra[kMaxPresentWatches];
      const int n = std::clamp(g_present_watch(extra, kMaxPresentWatches), 0, kMaxPresentWatches);
      for (int i = 0; i < n; ++i) fds.push_back(extra[i]);
    }
    const std::size_t watches_end = fds.size();  // the change watch follows
    if (g_change_fd >= 0) fds.push_back({g_change_fd, POLLIN, 0});
    const int n = poll(fds.data(), fds.size(), MsUntil(deadline));
    // An interrupted poll has filled in no results, so they must not be looked at; the signal is
    // handled and the wait resumes with the time left.
    if (n < 0 && errno == EINTR) {
      DispatchPendingSignal();
      continue;
    }
    // Any result bit counts, so a hang-up or an error on a watched descriptor ends the wait just
    // as input does.
    const bool input = std::any_of(fds.begin(), fds.begin() + static_cast<std::ptrdiff_t>(own),
                                   [](const pollfd& p) { return p.revents != 0; });
    const bool presenter = std::any_of(fds.begin() + static_cast<std::ptrdiff_t>(own),
                                       fds.begin() + static_cast<std::ptrdiff_t>(watches_end),
                                       [](const pollfd& p) { return p.revents != 0; });
    const bool changes = fds.size() > watches_end && fds.back().revents != 0;
    // The hook also hears of a poll that timed out, with false; only a failed poll is kept from
    // it.
    if (n >= 0 && fds.size() > watches_end && g_change_hook != nullptr) g_change_hook(changes);
    if (n > 0 && presenter && !input) PresentBeforeWait();
    // Input ends the wait even when the presenter was ready too, and a passed deadline ends it
    // whatever was ready.
    if (n > 0 && (presenter || changes) && !input && MsUntil(deadline) > 0) continue;
    if (n >= 0) {
      for (std::size_t i = 0; i < own; ++i)
        if (fds[i].revents == 0 && fds[i].fd != SignalPipeFd()) g_quiet.push_back(fds[i].fd);
      g_quiet_at_ms = CoarseSteadyMs();
    }
    break;
  }
  if (!fds.empty() && fds[0].fd == SignalPipeFd() && (fds[0].revents & POLLIN)) {
    if (const int number = TakePendingSignal(); number != 0) ActOnSignal(number);
  }
  DispatchPendingSignal();
}

}  // namespace

void WaitForInput(int timeout_ms) { Block(timeout_ms, true); }

void SleepMs(int delay_ms) {
  // Input does not end a sleep, only a signal does.
  if (TimeSource* source = InstalledTimeSource()) {
    ++WaitCount;
    DispatchPendingSignal();
    if (g_serial_wait != nullptr) g_serial_wait();  // as every wait: what waits is handed on
    PresentBeforeWait();
    source->Pass(delay_ms);
    return;
  }
  // A sleep is never shorter than asked, whatever a signal cut short.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay_ms);
  // Block returns early after a signal, so a 100 ms sleep cut at 30 ms goes round again for about
  // 70. Watched descriptors are left out, since pending input would otherwise end each round at
  // once.
  for (int left = delay_ms; left > 0; left = MsUntil(deadline)) Block(left, false);
}

void Delay(unsigned delay_ms) { SleepMs(static_cast<int>(delay_ms)); }

std::uint64_t WaitCount = 0;

[[gnu::hot]] bool QuietAtLastWait(int fd) {
  if (fd < 0 || std::find(g_quiet.begin(), g_quiet.end(), fd) == g_quiet.end()) return false;
  return CoarseSteadyMs() == g_quiet_at_ms;  // what that poll saw is as fresh as a look now
}

void WatchDescriptor(int fd) {
  // Duplicates are refused here, so one UnwatchDescriptor call is enough however often a
  // descriptor was added.
  if (fd >= 0 && std::find(g_watched.begin(), g_watched.end(), fd) == g_watched.end()) g_watched.push_back(fd);
}

void UnwatchDescriptor(int fd) { std::erase(g_watched, fd); }

void SetPresentHook(PresentHook hook) { g_present = hook; }
void SetPresentWatchHook(PresentWatchHook hook) { g_present_watch = hook; }

void PresentBeforeWait() {
  if (g_present != nullptr) g_present();
}

void SetSerialWaitHook(SerialWaitHook hook) { g_serial_wait = hook; }

void SetChangeWatch(int fd, ChangeWatchHook hook) {
  // Without a hook the descriptor is dropped as well: nobody would read it, and a descriptor that
  // stays ready would make every poll return at once.
  g_change_fd = hook != nullptr ? fd : -1;
  g_change_hook = hook;
}

void ResetWaits() {
  g_watched.clear();
  g_present = nullptr;
  g_present_watch = nullptr;
  g_serial_wait = nullptr;
  g_change_fd = -1;
  g_change_hook = nullptr;
  // With the list empty, the time left in g_quiet_at_ms has no effect. WaitCount is not set back
  // and goes on counting.
  g_quiet.clear();
}
