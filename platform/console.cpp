#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/signals.h"
#include "platform/wait.h"

namespace {

struct Console {
  bool open = false;
  int in_fd = -1;    // keys; -1 when the terminal gives none
  int out_fd = -1;   // drawing and the terminal's modes
  bool own_fd = false;  // opened here (/dev/tty), closed here
  bool drawing = true;  // false once a write failed: the terminal is gone
  bool break_checking = true;
  bool lent = false;  // another program has the terminal
  int columns = 0, rows = 0;
  PresenterTerminal terminal;
  PresenterShadow shadow;
};

Console g_console;

// The terminal's modes as found, and what the fatal-signal path needs: plain data only.
termios g_saved_modes{};
int g_restore_fd = -1;
volatile std::sig_atomic_t g_modes_changed = 0;

// Fatal signals give the terminal back before the program dies.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
struct sigaction g_previous_actions[std::size(kFatalSignals)];
bool g_last_ways_out_installed = false;
std::terminate_handler g_previous_terminate = nullptr;

void WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
    } else {
      g_console.drawing = false;
      return;
    }
  }
}

void Write(std::string_view bytes) {
  if (g_console.drawing && !bytes.empty()) WriteAll(g_console.out_fd, bytes.data(), bytes.size());
}

// Raw input for a PC program: every key as it is typed, no echo, CR stays CR, Ctrl-S/Ctrl-Q
// and Ctrl-Z/Ctrl-\ are keys. Ctrl-C stays a signal while break checking is on.
termios RawModes(const termios& saved, bool break_checking) {
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | INPCK);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  if (break_checking)
    raw.c_lflag |= ISIG;
  else
    raw.c_lflag &= ~static_cast<tcflag_t>(ISIG);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  return raw;
}

void ApplyRawModes() {
  const termios raw = RawModes(g_saved_modes, g_console.break_checking);
  if (tcsetattr(g_console.out_fd, TCSANOW, &raw) == 0) g_modes_changed = 1;
}

// Async-signal-safe: only write and tcsetattr on data set before.
void RestoreFromSignal() {
  if (!g_modes_changed) return;
  g_modes_changed = 0;
  static const char kReset[] = "\x1B[0m\r\n\x1B[?25h";
  [[maybe_unused]] const ssize_t n = write(g_restore_fd, kReset, sizeof kReset - 1);
  tcsetattr(g_restore_fd, TCSANOW, &g_saved_modes);
}

void OnFatalSignal(int number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  RestoreFromSignal();
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i)
    if (kFatalSignals[i] == number) sigaction(number, &g_previous_actions[i], nullptr);
  // A signal sent (kill, raise, abort) is sent again, to the previous action, when this
  // handler returns; a fault in flight happens again by itself.
  if (info == nullptr || info->si_code <= 0) raise(number);
  errno = saved_errno;
}

void OnTerminate() {
  ConsoleClose();
  if (g_previous_terminate != nullptr) g_previous_terminate();
  std::abort();
}

void CloseAtExit() { ConsoleClose(); }

// The ways out that bypass RunProgram: exit() from anywhere, std::terminate, fatal signals.
void InstallLastWaysOut() {
  if (g_last_ways_out_installed) return;
  g_last_ways_out_installed = true;
  std::atexit(CloseAtExit);
  g_previous_terminate = std::set_terminate(OnTerminate);
  struct sigaction sa {};
  sa.sa_sigaction = OnFatalSignal;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &g_previous_actions[i]);
}

// True when fd is this process's controlling terminal (what /dev/tty opens): the
// terminal's session is ours. (/dev/tty itself has its own device number.)
bool IsControllingTerminal(int fd) {
  if (!isatty(fd)) return false;
  const pid_t session = tcgetsid(fd);
  return session >= 0 && session == getsid(0);
}

bool SameTerminal(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

// What the terminal showed goes up into its scrollback; the PC screen starts on a clear one.
void ClearIntoScrollback() {
  const int rows = g_console.rows > 0 ? g_console.rows : kScreenRows;
  Write("\x1B[0m" + std::string(static_cast<std::size_t>(rows), '\n') + "\x1B[H\x1B[2J");
}

void ReadSize() {
  Console& c = g_console;
  winsize size{};
  if (ioctl(c.out_fd, TIOCGWINSZ, &size) == 0) {
    c.columns = size.ws_col;
    c.rows = size.ws_row;
  }
  c.terminal = {TerminalHasTrueColour(std::getenv("COLORTERM")), c.columns, c.rows};
}

}  // namespace

ConsoleTarget ConsoleTargetFromEnv() {
  const char* value = std::getenv("TUVO_CONSOLE");
  if (value == nullptr) return ConsoleTarget::kAuto;
  if (std::strcmp(value, "none") == 0) return ConsoleTarget::kNone;
  if (std::strcmp(value, "tty") == 0) return ConsoleTarget::kTty;
  return ConsoleTarget::kAuto;
}

bool ConsoleOpen(ConsoleTarget target) {
  if (g_console.open) return true;
  int in_fd = -1, out_fd = -1;
  bool own_fd = false;
  switch (target) {
    case ConsoleTarget::kNone:
      return false;
    case ConsoleTarget::kAuto:
      if (!isatty(STDOUT_FILENO)) return false;
      out_fd = STDOUT_FILENO;
      if (isatty(STDIN_FILENO) && SameTerminal(STDIN_FILENO, STDOUT_FILENO)) in_fd = STDIN_FILENO;
      break;
    case ConsoleTarget::kTty:
      out_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (out_fd < 0) return false;
      // Under a board the controlling terminal may be the caller's own line on standard
      // input and output: the local screen must not be drawn into the caller's stream.
      if (IsControllingTerminal(STDIN_FILENO) || IsControllingTerminal(STDOUT_FILENO)) {
        close(out_fd);
        return false;
      }
      in_fd = out_fd;
      own_fd = true;
      break;
  }
  if (tcgetattr(out_fd, &g_saved_modes) != 0) {
    if (own_fd) close(out_fd);
    return false;
  }
  Console& c = g_console;
  const bool break_checking = c.break_checking;
  c = Console{};
  c.break_checking = break_checking;
  c.open = true;
  c.in_fd = in_fd;
  c.out_fd = out_fd;
  c.own_fd = own_fd;
  ReadSize();
  g_restore_fd = out_fd;

  InstallSignalHandlers();
  InstallLastWaysOut();
  ApplyRawModes();
  ClearIntoScrollback();
  SetKeyboardInput(in_fd);
  SetPresentHook(PresentScreen);
  return true;
}

void ConsoleClose() {
  Console& c = g_console;
  if (!c.open) return;
  PresentScreen();
  Write(PresenterClosingBytes(c.shadow, c.terminal));
  SetPresentHook(nullptr);
  SetKeyboardInput(-1);
  if (g_modes_changed) {
    g_modes_changed = 0;
    tcsetattr(c.out_fd, TCSADRAIN, &g_saved_modes);
  }
  if (c.own_fd) close(c.out_fd);
  g_restore_fd = -1;
  const bool break_checking = c.break_checking;
  c = Console{};
  c.break_checking = break_checking;
}

bool ConsoleIsOpen() { return g_console.open; }

int ConsoleLend() {
  Console& c = g_console;
  if (!c.open) return -1;
  if (!c.lent) {
    PresentScreen();
    Write(PresenterClosingBytes(c.shadow, c.terminal));
    if (g_modes_changed) {
      g_modes_changed = 0;
      tcsetattr(c.out_fd, TCSADRAIN, &g_saved_modes);
    }
    c.lent = true;
  }
  return c.out_fd;
}

void ConsoleTakeBack() {
  Console& c = g_console;
  if (!c.open || !c.lent) return;
  c.lent = false;
  // The modes the door found stay the ones it gives back at the end, whatever the program
  // left behind.
  ApplyRawModes();
  ReadSize();
  ClearIntoScrollback();
  c.shadow = PresenterShadow{};
  PresentScreen();
}

void PresentScreen() {
  Console& c = g_console;
  if (!c.open || c.lent) return;
  const ScreenFrame frame = TakeScreenFrame();
  Write(PresentDifferences(c.shadow, frame, c.terminal));
}

int ConsoleColumns() { return g_console.columns; }
int ConsoleRows() { return g_console.rows; }

void ConsoleSetBreakChecking(bool on) {
  g_console.break_checking = on;
  if (g_console.open) ApplyRawModes();
}
