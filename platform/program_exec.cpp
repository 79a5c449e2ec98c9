#include "platform/program_exec.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "platform/child_wait.h"
#include "platform/console.h"
#include "platform/console_socket.h"
#include "platform/program_lookup.h"
#include "platform/serial.h"
#include "platform/signals.h"

extern char** environ;

namespace {

// The caller's line reaches the program on descriptor 3 (and 4 when it writes elsewhere), as
// boards hand doors their socket; numbers below 10 are ones every shell can redirect to.
constexpr int kLineFd = 3;
constexpr int kLineOutFd = 4;
// Where the parent keeps the duplicates until the child puts them in place.
constexpr int kFirstSpareFd = 10;

// Everything the child needs, made before the fork: after it only async-signal-safe calls.
struct ChildPlan {
  std::string path;
  std::vector<std::string> arguments;  // [0] is the program as found
  std::vector<std::string> environment;
  int std_fd = -1;       // the standard files' descriptor
  int line_in = -1;      // the line's descriptors, duplicated for the child to put in place
  int line_out = -1;
  int foreground_fd = -1;  // the controlling terminal to give the program, -1: none
  // A process group of its own, so that signals reach everything it starts. Not for a door
  // in the background of its terminal: there the program shares the door's group and so
  // its job control (a group of its own would be stopped at its first read).
  bool own_group = true;
  // The standard files are a pseudo-terminal the door relays to a console client: the
  // program leads a session of its own with it as the controlling terminal (Ctrl-C, Ctrl-Z).
  bool own_terminal = false;
  int report_fd = -1;      // the write end of the pipe that reports a failed execve
};

// Where the door stands on its controlling terminal.
struct TerminalPlace {
  int foreground_fd = -1;  // the terminal, when the door is in its foreground
  bool background = false; // the door has one but is not in its foreground
};

TerminalPlace PlaceOnTerminal() {
  TerminalPlace place;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return place;
  if (tcgetpgrp(fd) == getpgrp()) {
    place.foreground_fd = fd;
  } else {
    place.background = true;
    close(fd);
  }
  return place;
}

bool SameFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino &&
         sa.st_rdev == sb.st_rdev;
}

bool ReadsAndWrites(int fd) { return (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDWR; }

// What the program's standard files are: the sysop's terminal when the door has one, else
// /dev/null (-1 when neither can be had: the program is not started). Never the door's own
// standard files, which a board may have made the caller's line (stdio, an inetd or socket
// activation start with the caller on descriptors 0 to 2): a command interpreter run for the
// sysop would be the caller's.
int StandardFilesFor(int terminal_fd, bool& own) {
  own = false;
  if (terminal_fd >= 0 && !SerialLineUses(terminal_fd)) return terminal_fd;
  own = true;
  const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (fd < 0) return -1;
  // Above the standard files, so that putting it in place always makes a fresh copy.
  const int spare = fcntl(fd, F_DUPFD_CLOEXEC, kFirstSpareFd);
  close(fd);
  return spare;
}

// A pseudo-terminal of the PC's size for a program whose sysop is a console client: its
// master (non-blocking, the door's) and its slave (for the program); false when none can be
// had.
bool OpenRelayTerminal(int& master, int& slave) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return false;
  for (int fd : {master, slave}) fcntl(fd, F_SETFD, FD_CLOEXEC);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  // Above the standard files, so that putting it in place always makes a fresh copy.
  const int spare = fcntl(slave, F_DUPFD_CLOEXEC, kFirstSpareFd);
  close(slave);
  slave = spare;
  return slave >= 0;
}

// The line for the child and what TUVO_FOSSIL says about it ("" when there is none).
std::string PlaceLine(const LentLine& line, ChildPlan& plan) {
  if (!line.open) return {};
  const std::string mode = line.telnet ? "+telnet" : "+raw";
  if (!line.device.empty()) return line.device + mode;
  plan.line_in = fcntl(line.in_fd, F_DUPFD_CLOEXEC, kFirstSpareFd);
  if (line.out_fd == line.in_fd || (SameFile(line.in_fd, line.out_fd) && ReadsAndWrites(line.in_fd)))
    return "fd:" + std::to_string(kLineFd) + mode;
  plan.line_out = fcntl(line.out_fd, F_DUPFD_CLOEXEC, kFirstSpareFd);
  return "fd:" + std::to_string(kLineFd) + "," + std::to_string(kLineOutFd) + mode;
}

std::vector<std::string> ChildEnvironment(const std::string& fossil) {
  std::vector<std::string> environment;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "TUVO_FOSSIL=", 12) != 0) environment.emplace_back(*entry);
  if (!fossil.empty()) environment.push_back("TUVO_FOSSIL=" + fossil);
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// In the child, between fork and execve: async-signal-safe calls only.
[[noreturn]] void BecomeProgram(const ChildPlan& plan, char* const* argv, char* const* envp) {
  // Handlers do not survive execve, but ignored signals and the mask would.
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD})
    signal(number, SIG_DFL);
  if (plan.own_terminal) setsid();
  else if (plan.own_group) setpgid(0, 0);
  if (plan.foreground_fd >= 0) {
    // A background group asking for the terminal would be stopped by SIGTTOU.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, nullptr);
    tcsetpgrp(plan.foreground_fd, getpid());
  }
  // The standard files first: the terminal's descriptor may be 3 or 4 itself.
  for (int target = 0; target <= 2; ++target) dup2(plan.std_fd, target);
  if (plan.own_terminal) ioctl(STDIN_FILENO, TIOCSCTTY, 0);
  if (plan.line_in >= 0) dup2(plan.line_in, kLineFd);
  if (plan.line_out >= 0) dup2(plan.line_out, kLineOutFd);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(plan.path.c_str(), argv, envp);
  const int error = errno;
  [[maybe_unused]] const auto n = write(plan.report_fd, &error, sizeof error);
  _exit(127);
}

// The errno of a failed execve, 0 once the program runs.
int ExecError(int report_fd) {
  int error = 0;
  for (;;) {
    const ssize_t n = read(report_fd, &error, sizeof error);
    if (n < 0 && errno == EINTR) continue;
    return n == static_cast<ssize_t>(sizeof error) ? error : 0;
  }
}

void TakeForegroundBack(int terminal_fd) {
  if (terminal_fd < 0) return;
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  tcsetpgrp(terminal_fd, getpgrp());
  sigprocmask(SIG_SETMASK, &previous, nullptr);
}

void CloseIfOpen(int fd) {
  if (fd >= 0) close(fd);
}

}  // namespace

ExecOutcome ExecProgram(std::string_view program, std::string_view parameters) {
  const ProgramLookup found = FindProgram(program);
  if (found.host_path.empty()) return {false, found.failure};

  ChildPlan plan;
  plan.path = found.host_path;
  plan.arguments.push_back(found.host_path);
  for (auto& argument : SplitParameters(parameters)) plan.arguments.push_back(std::move(argument));

  const int terminal_fd = ConsoleLend();
  const LentLine line = SerialLend();
  bool own_std_fd = false;
  plan.std_fd = StandardFilesFor(terminal_fd, own_std_fd);
  TerminalRelay relay;
  if (own_std_fd && ConsoleSocketServing()) {
    // A sysop on a console client gets the program on a terminal of its own, relayed.
    int slave = -1;
    relay.client = ConsoleSocketLendClient();
    if (relay.client >= 0 && OpenRelayTerminal(relay.master, slave)) {
      CloseIfOpen(plan.std_fd);
      plan.std_fd = slave;
      plan.own_terminal = true;
    } else {
      relay = TerminalRelay{};
      ConsoleSocketShowLine("The program runs without a terminal; this screen comes back when it ends.");
    }
  }
  plan.environment = ChildEnvironment(PlaceLine(line, plan));
  const TerminalPlace place = plan.own_terminal ? TerminalPlace{} : PlaceOnTerminal();
  plan.foreground_fd = place.foreground_fd;
  plan.own_group = !place.background;
  std::vector<char*> argv = Pointers(plan.arguments);
  std::vector<char*> envp = Pointers(plan.environment);

  ExecOutcome outcome;
  ChildEnd end;
  int report[2] = {-1, -1};
  if (plan.std_fd < 0) {
    outcome.failure = std::string("/dev/null: ") + std::strerror(errno);
  } else if (pipe2(report, O_CLOEXEC) != 0) {
    outcome.failure = std::strerror(errno);
  } else {
    plan.report_fd = report[1];
    // What the program leaves behind when it ends comes to the door, to be ended and reaped.
    int was_subreaper = 0;
    prctl(PR_GET_CHILD_SUBREAPER, &was_subreaper);
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    StartChildWatch();
    const pid_t pid = fork();
    if (pid == 0) BecomeProgram(plan, argv.data(), envp.data());
    close(report[1]);
    if (pid < 0) {
      outcome.failure = std::strerror(errno);
    } else {
      // Also here, before the door may signal the group (a session leader makes its own).
      if (plan.own_group && !plan.own_terminal) setpgid(pid, pid);
      if (plan.foreground_fd >= 0) tcsetpgrp(plan.foreground_fd, pid);
      if (const int error = ExecError(report[0]); error != 0) outcome.failure = std::strerror(error);
      outcome.started = outcome.failure.empty();
      end = WaitForChild(pid, LineWatch{line.watch_fd, line.watch_out_fd, line.watch_dcd}, relay);
      relay.master = -1;  // closed by the wait
      if (plan.own_group) EndProcessGroup(pid);
    }
    close(report[0]);
    StopChildWatch();
    prctl(PR_SET_CHILD_SUBREAPER, was_subreaper);
  }
  TakeForegroundBack(plan.foreground_fd);
  CloseIfOpen(plan.foreground_fd);
  CloseIfOpen(plan.line_in);
  CloseIfOpen(plan.line_out);
  if (own_std_fd) CloseIfOpen(plan.std_fd);
  CloseIfOpen(relay.master);
  if (plan.own_terminal) ConsoleSocketTakeClientBack();
  SerialTakeBack();
  ConsoleTakeBack();
  // A caller who hung up during the program is lost carrier, as any hang-up.
  if (end.ending_signal != 0) ActOnSignal(end.ending_signal);
  else if (end.hung_up) ActOnSignal(SIGHUP);
  return outcome;
}
