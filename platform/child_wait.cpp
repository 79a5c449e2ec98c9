#include "platform/child_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <string>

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

// How often DCD is read while a program has a serial line: the BIOS tick.
constexpr int kCarrierLookMs = 55;

bool CarrierGone(int fd) {
  int bits = 0;
  return ioctl(fd, TIOCMGET, &bits) == 0 && (bits & TIOCM_CAR) == 0;
}

bool AtItsEnd(const pollfd& line) {
  return line.fd >= 0 && (line.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) != 0;
}

// The relay's one step after a poll: the program's output towards the client while the last
// piece is gone (else the program waits on its terminal, as on a slow one), the client's
// bytes to the program.
class Relay {
 public:
  explicit Relay(TerminalRelay ends) : ends_(ends) {}
  ~Relay() { HangUpTerminal(); }
  Relay(const Relay&) = delete;
  Relay& operator=(const Relay&) = delete;

  pollfd MasterPoll() const { return {ends_.master, static_cast<short>(to_client_.empty() ? POLLIN : 0), 0}; }
  pollfd ClientPoll() const {
    return {ends_.client, static_cast<short>(POLLIN | POLLRDHUP | (to_client_.empty() ? 0 : POLLOUT)), 0};
  }

  void Step(const pollfd& master, const pollfd& client) {
    if (master.fd >= 0 && (master.revents & (POLLIN | POLLHUP | POLLERR))) FromProgram();
    if (client.fd >= 0 && (client.revents & (POLLHUP | POLLERR | POLLRDHUP))) ClientGone();
    if (ends_.client >= 0 && (client.revents & POLLIN)) FromClient();
    if (ends_.client >= 0 && !to_client_.empty()) ToClient();
  }

  // What the program wrote just before it ended.
  void Flush() {
    for (int rounds = 0; rounds < 16 && ends_.master >= 0 && to_client_.size() < kPieceBytes * 4; ++rounds) FromProgram();
    if (ends_.client >= 0) ToClient();
  }

 private:
  static constexpr std::size_t kPieceBytes = 4096;

  void FromProgram() {
    char bytes[kPieceBytes];
    const ssize_t n = read(ends_.master, bytes, sizeof bytes);
    if (n > 0 && ends_.client >= 0) to_client_.append(bytes, static_cast<std::size_t>(n));
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) HangUpTerminal();  // EIO: nobody has it
  }
  void FromClient() {
    char bytes[1024];
    const ssize_t n = recv(ends_.client, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      ClientGone();
    } else if (n > 0 && ends_.master >= 0) {
      // Keys the program does not take in time are dropped, as a full keyboard buffer did.
      [[maybe_unused]] const ssize_t written = write(ends_.master, bytes, static_cast<std::size_t>(n));
    }
  }
  void ToClient() {
    const ssize_t n = send(ends_.client, to_client_.data(), to_client_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) to_client_.erase(0, static_cast<std::size_t>(n));
    if (n < 0 && errno != EAGAIN && errno != EINTR) ClientGone();
  }
  // The sysop walked away: nobody is left at the program's terminal, so it hangs up (SIGHUP
  // to its session, as when a terminal window is closed); it cannot be attached again while
  // the door waits.
  void ClientGone() {
    ends_.client = -1;
    to_client_.clear();
    HangUpTerminal();
  }
  void HangUpTerminal() {
    if (ends_.master >= 0) close(ends_.master);
    ends_.master = -1;
  }

  TerminalRelay ends_;
  std::string to_client_;
};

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

ChildEnd WaitForChild(pid_t pid, const LineWatch& line, TerminalRelay relay_ends) {
  ChildEnd end;
  Relay relay(relay_ends);
  LineWatch watch = line;  // what is still watched: nothing once the caller has gone
  std::int64_t kill_at_ms = -1;
  const auto end_program = [&](int signal_number) {
    PassOn(pid, signal_number);
    if (kill_at_ms < 0) kill_at_ms = MonotonicMs() + kChildGraceMs;
  };
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG | WUNTRACED);
    if (r == pid && WIFSTOPPED(status)) {
      Signal(pid, SIGCONT);
      continue;
    }
    if (r == pid || (r < 0 && errno != EINTR)) {
      relay.Flush();
      return end;
    }

    int timeout_ms = -1;
    if (kill_at_ms >= 0) timeout_ms = static_cast<int>(kill_at_ms - MonotonicMs());
    if (kill_at_ms >= 0 && timeout_ms <= 0) {
      Signal(pid, SIGKILL);
      kill(pid, SIGKILL);  // the program itself, should it have left its group
      timeout_ms = -1;  // only the end is left to wait for
      kill_at_ms = -1;
    }
    if (watch.dcd && (timeout_ms < 0 || timeout_ms > kCarrierLookMs)) timeout_ms = kCarrierLookMs;
    // Only the end of the line is asked for: data the caller sends is the program's to read.
    pollfd fds[6] = {{g_child_pipe[0], POLLIN, 0},
                     {SignalPipeFd(), POLLIN, 0},
                     {watch.in_fd, POLLRDHUP, 0},
                     {watch.out_fd != watch.in_fd ? watch.out_fd : -1, 0, 0},
                     relay.MasterPoll(),
                     relay.ClientPoll()};
    poll(fds, 6, timeout_ms);
    DrainChildPipe();
    relay.Step(fds[4], fds[5]);
    if (fds[1].fd >= 0 && (fds[1].revents & POLLIN)) {
      if (const int number = TakePendingSignal(); number != 0) {
        end_program(number);
        if (end.ending_signal == 0) end.ending_signal = number;
      }
    }
    if (AtItsEnd(fds[2]) || AtItsEnd(fds[3]) || (watch.dcd && watch.in_fd >= 0 && CarrierGone(watch.in_fd))) {
      end.hung_up = true;
      watch = LineWatch{};  // a line at its end stays readable: asking again would spin
      end_program(SIGHUP);
    }
  }
}

namespace {

// True once no process of the group is left; reaps those that came to the door (a subreaper
// while the program runs, platform/program_exec.cpp), so that no zombie counts as left.
bool GroupGone(pid_t group) {
  while (waitpid(-group, nullptr, WNOHANG) > 0) {
  }
  return kill(-group, 0) != 0;
}

// Waits until the group is gone or the time has come, woken by SIGCHLD or once a tick.
bool WaitForGroupEnd(pid_t group, std::int64_t until_ms) {
  for (;;) {
    if (GroupGone(group)) return true;
    const std::int64_t left_ms = until_ms - MonotonicMs();
    if (left_ms <= 0) return false;
    pollfd child{g_child_pipe[0], POLLIN, 0};
    poll(&child, 1, static_cast<int>(left_ms < kCarrierLookMs ? left_ms : kCarrierLookMs));
    DrainChildPipe();
  }
}

// How long the killed members may take to be gone.
constexpr std::int64_t kKilledEndMs = 1000;

}  // namespace

void EndProcessGroup(pid_t group) {
  if (group <= 0 || GroupGone(group)) return;
  kill(-group, SIGHUP);
  kill(-group, SIGCONT);
  if (WaitForGroupEnd(group, MonotonicMs() + kChildGraceMs)) return;
  kill(-group, SIGKILL);
  WaitForGroupEnd(group, MonotonicMs() + kKilledEndMs);
}

void ResetChildWait() {
  StopChildWatch();
  DrainChildPipe();
}
