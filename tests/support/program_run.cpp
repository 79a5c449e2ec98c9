/*
 * Forks the program onto a pseudo-terminal and drives it from one poll() loop that watches the
 * terminal, the caller's line and the end of the process. Output from each side is fed to that
 * side's screen, after which the step may type, hang up, send a signal or attach another caller.
 * Those actions change the same descriptors the loop polls, so they take effect on its next pass.
 * Once the end is seen, the loop only drains remaining output, then closes the descriptors and
 * returns the exit status.
 */
#include "support/program_run.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "support/pty_child.h"

namespace pty_test {
namespace {

// After the end, output still on its way is read until both ends report end of file; a
// descendant that keeps the terminal open cannot hold the run longer than this.
constexpr auto kDrainLimit = std::chrono::seconds(2);

// A descriptor that becomes readable when the process ends, so that the wait for its end is
// part of the same poll(); -1 where the kernel has none.
int PidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Reads what is there: the bytes, or nothing; eof when the other side is gone for good (end
// of file, or EIO from a terminal whose program has ended).
std::string ReadSome(int fd, bool& eof) {
  char bytes[4096];
  const ssize_t n = ::read(fd, bytes, sizeof bytes);
  if (n > 0) return std::string(bytes, static_cast<std::size_t>(n));
  // An interrupted read or one with nothing waiting leaves eof false, so the caller keeps the
  // descriptor and polls again; other errors count as the end.
  eof = n == 0 || (errno != EAGAIN && errno != EINTR);
  return {};
}

// Returns void because ASSERT_GT needs that. A short write goes round again: if 4 of 10 bytes are
// taken, the remaining 6 are sent next.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    ASSERT_GT(n, 0) << "a write to the program failed";
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

// The screens read options_, not the parameter, which has been moved from by then; this relies on
// options_ being declared before them.
ProgramRun::ProgramRun(RunOptions options)
    : options_(std::move(options)),
      caller_screen_(std::make_unique<vterm_test::Screen>(options_.caller_input, options_.rows, options_.columns)),
      sysop_screen_(std::make_unique<vterm_test::Screen>(options_.sysop_input, options_.rows, options_.columns)) {}

ProgramRun::~ProgramRun() {
  // Still true only when Run was left early, for example by an exception from a step.
  if (pid_ > 0 && running_) Reap(true);
  for (int fd : {pidfd_, master_, caller_fd_})
    if (fd >= 0) ::close(fd);
}

bool ProgramRun::Start(int& child_line) {
  int pair[2] = {-1, -1};
  // Close-on-exec keeps the program from inheriting the harness's end; holding it, the program
  // would never see end of file after HangUp.
  if (options_.caller != CallerLine::kNone && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    ADD_FAILURE() << "no socket pair";
    return false;
  }
  const pid_t pid = ForkInPty(master_, options_.rows, options_.columns);
  if (pid == 0) {
    // The child: only async-signal-safe work and exec from here.
    ::setenv("TERM", "xterm-256color", 1);
    // Values inherited from the shell that runs the tests must not reach the program.
    for (const char* name : {"TUVO_CONSOLE", "TUVO_FOSSIL", "DORNODE", "DORINFO"}) ::unsetenv(name);
    // With kStdio, standard error stays on the pseudo-terminal and so shows on the sysop's screen.
    if (options_.caller == CallerLine::kFd) {
      ::dup2(pair[1], 3);  // dup2 clears close-on-exec on the copy
      ::setenv("TUVO_FOSSIL", "fd:3+raw", 1);
    } else if (options_.caller == CallerLine::kStdio) {
      ::dup2(pair[1], 0);
      ::dup2(pair[1], 1);
      ::setenv("TUVO_FOSSIL", "stdio", 1);
    }
    // Applied last, so a test can override even TUVO_FOSSIL.
    for (const auto& [name, value] : options_.env) ::setenv(name.c_str(), value.c_str(), 1);
    // A relative program path is looked up from this new directory. Run returns 126 when the
    // change fails and 127 when exec fails.
    if (!options_.dir.empty() && ::chdir(options_.dir.c_str()) != 0) ::_exit(126);
    std::vector<char*> argv{options_.program.data()};
    for (std::string& a : options_.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(options_.program.c_str(), argv.data());
    ::_exit(127);
  }
  // The parent's copy of the program's end must go, or reading the caller's line would never
  // report end of file.
  if (pair[1] >= 0) ::close(pair[1]);
  if (pid < 0) {
    ADD_FAILURE() << "forkpty failed";
    if (pair[0] >= 0) ::close(pair[0]);
    return false;
  }
  pid_ = pid;
  pidfd_ = PidFd(pid);
  child_line = pair[0];
  running_ = true;
  return true;
}

int ProgramRun::Run(const Step& step) {
  int line = -1;
  if (!Start(line)) return -1;
  caller_fd_ = line;
  caller_telnet_ = false;
  const auto deadline = Clock::now() + options_.timeout;
  // Read only while draining; set when the end is seen.
  Clock::time_point drain_until{};
  for (;;) {
    const bool draining = !running_;
    if (draining && master_ < 0 && caller_fd_ < 0) break;
    const auto now = Clock::now();
    if (draining && now > drain_until) break;
    if (running_ && now > deadline) {
      ADD_FAILURE() << options_.program << " did not end within " << options_.timeout.count() << " ms";
      Reap(true);
      break;
    }
    // Without a process descriptor the end is looked for every 20 ms.
    const auto until = draining ? drain_until : deadline;
    // The cast drops fractions, so 0.4 ms left would become 0 and spin; adding 1 rounds it up.
    int wait_ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count()) + 1;
    if (pidfd_ < 0 && running_) wait_ms = std::min(wait_ms, 20);
    // poll() skips negative descriptors, so closed ends keep their slots. The process descriptor
    // is left out after the end because it would stay readable and wake every poll.
    pollfd fds[3] = {{master_, POLLIN, 0}, {caller_fd_, POLLIN, 0}, {running_ ? pidfd_ : -1, POLLIN, 0}};
    if (::poll(fds, 3, wait_ms) < 0 && errno != EINTR) {
      ADD_FAILURE() << "poll failed";
      Reap(true);
      break;
    }
    const std::size_t before = received_.size();
    bool fed = false;
    // A hang-up can arrive without POLLIN; it must still lead to a read, which finds the end of
    // file and closes the descriptor.
    if (master_ >= 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      bool eof = false;
      const std::string bytes = ReadSome(master_, eof);
      if (!bytes.empty()) {
        sysop_screen_->Feed(bytes.data(), bytes.size());
        fed = true;
      }
      if (eof) {
        ::close(master_);
        master_ = -1;
      }
    }
    if (caller_fd_ >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      ReadCaller();
      // Compares sizes because telnet commands alone add nothing to received_, and then no step is
      // due.
      fed = fed || received_.size() != before;
    }
    // Runs once a pass, after both reads, since it may close or replace caller_fd_. Output drained
    // after the end reaches the screens but no step.
    if (fed && running_ && step) step(*this);
    if (running_ && (pidfd_ < 0 || (fds[2].revents & POLLIN))) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        running_ = false;
        ended_ = Clock::now();
        // exit(3) gives 3; death by a signal gives -1.
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        drain_until = ended_ + kDrainLimit;
      }
    }
  }
  for (int* fd : {&master_, &caller_fd_, &pidfd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  // Signal 0 only tests for existence, and an unreaped process would still be found.
  EXPECT_EQ(::kill(pid_, 0), -1) << "the program is still there";
  return status_;
}

void ProgramRun::ReadCaller() {
  bool eof = false;
  std::string bytes = ReadSome(caller_fd_, eof);
  // The filter keeps its state between reads, so a command split over two is still removed;
  // received_ holds the filtered data.
  if (caller_telnet_) bytes = telnet_.Data(bytes);
  if (!bytes.empty()) {
    caller_screen_->Feed(bytes.data(), bytes.size());
    received_ += bytes;
  }
  if (eof) {
    ::close(caller_fd_);
    caller_fd_ = -1;
  }
}

// Blocks until the process is gone. With kill_first the status is -1 even if the program had just
// exited by itself.
void ProgramRun::Reap(bool kill_first) {
  if (kill_first) ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  running_ = false;
  ended_ = Clock::now();
  status_ = !kill_first && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ProgramRun::CallerTypes(std::string_view keys) {
  ASSERT_GE(caller_fd_, 0) << "no caller on line";
  WriteAll(caller_fd_, keys);
}

void ProgramRun::SysopTypes(std::string_view keys) {
  ASSERT_GE(master_, 0) << "the sysop's terminal is gone";
  WriteAll(master_, keys);
}

void ProgramRun::HangUp() {
  if (caller_fd_ >= 0) ::close(caller_fd_);
  caller_fd_ = -1;
}

void ProgramRun::Signal(int sig) {
  // After reaping, the pid may belong to another process.
  if (running_) ::kill(pid_, sig);
}

// Takes ownership of fd. Call it from a step, as Run overwrites caller_fd_ when it starts.
void ProgramRun::AttachCaller(int fd, bool telnet) {
  HangUp();
  caller_fd_ = fd;
  caller_telnet_ = telnet;
  // A fresh filter, so a command left half read on the old line cannot swallow the new caller's
  // first bytes.
  telnet_ = TelnetFilter();
}

}  // namespace pty_test
