// A real program run for an end-to-end test: started in a pseudo-terminal (the sysop's
// screen), the caller (when there is one) on the other end of a socket pair, both screens
// drawn by libvterm. A step function sees both screens whenever output arrived and may act:
// type on either side, hang up, send a signal, or hand over a caller that connected on its
// own (a telnet caller). The run ends when the program has ended and its last output is
// read, or at the timeout (a test failure; the program is killed). Nothing is left running.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/telnet_caller.h"
#include "support/vterm_screen.h"

namespace pty_test {

using Clock = std::chrono::steady_clock;

// Where the program finds its caller.
enum class CallerLine {
  kNone,   // no caller the harness makes (a local session, or one that connects itself)
  kFd,     // a socket on descriptor 3, TUVO_FOSSIL=fd:3+raw
  kStdio,  // a socket on standard input and output, TUVO_FOSSIL=stdio
};

struct RunOptions {
  std::string program;
  std::vector<std::string> args;
  std::string dir;  // the program's current directory; the test's when empty
  // Set in the program's environment after the defaults: TERM=xterm-256color, and
  // TUVO_CONSOLE, TUVO_FOSSIL, DORNODE and DORINFO unset unless the caller line sets one.
  std::vector<std::pair<std::string, std::string>> env;
  CallerLine caller = CallerLine::kNone;
  vterm_test::Input caller_input = vterm_test::Input::kBytes;
  vterm_test::Input sysop_input = vterm_test::Input::kUtf8;
  int rows = 25;
  int columns = 80;
  std::chrono::milliseconds timeout = std::chrono::seconds(30);
};

class ProgramRun {
 public:
  using Step = std::function<void(ProgramRun&)>;

  explicit ProgramRun(RunOptions options);
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Starts the program and runs it to its end. Returns its exit status (-1 when it did not
  // exit by itself).
  int Run(const Step& step = {});

  const vterm_test::Screen& Caller() const { return *caller_screen_; }
  const vterm_test::Screen& Sysop() const { return *sysop_screen_; }

  // While it runs (from a step).
  void CallerTypes(std::string_view keys);
  void SysopTypes(std::string_view keys);
  void HangUp();  // the caller's end of the line closes
  void Signal(int sig);
  // A caller connected on a socket of its own; telnet: its input is read through a telnet
  // filter (the program's option requests are left unanswered).
  void AttachCaller(int fd, bool telnet);
  bool HasCaller() const { return caller_fd_ >= 0; }
  pid_t Pid() const { return pid_; }

  // After the run.
  int Status() const { return status_; }
  Clock::time_point Ended() const { return ended_; }  // when the end was seen
  const std::string& Received() const { return received_; }  // every byte the caller got

 private:
  bool Start(int& child_line);
  void ReadSysop();
  void ReadCaller();
  void Reap(bool kill_first);

  RunOptions options_;
  std::unique_ptr<vterm_test::Screen> caller_screen_;
  std::unique_ptr<vterm_test::Screen> sysop_screen_;
  pid_t pid_ = -1;
  int pidfd_ = -1;
  int master_ = -1;
  int caller_fd_ = -1;
  bool caller_telnet_ = false;
  TelnetFilter telnet_;
  bool running_ = false;
  int status_ = -1;
  Clock::time_point ended_{};
  std::string received_;
};

// Runs once with the given options (a shorthand for a ProgramRun that the test keeps).
inline std::unique_ptr<ProgramRun> RunProgram(RunOptions options, const ProgramRun::Step& step = {}) {
  auto run = std::make_unique<ProgramRun>(std::move(options));
  run->Run(step);
  return run;
}

}  // namespace pty_test
