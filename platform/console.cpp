#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/resize_signal.h"
#include "platform/serial.h"
#include "platform/signals.h"
#include "platform/standard_error.h"
#include "platform/terminal_feed.h"
#include "platform/wait.h"

namespace {

struct Console {
  bool open = false;
  int in_fd = -1;    // keys; -1 when the terminal gives none
  int out_fd = -1;   // the terminal's modes
  bool own_fd = false;  // opened here (/dev/tty), closed here
  bool own_feed_fd = false;  // the feed's own non-blocking open of the terminal
  bool break_checking = true;
  bool lent = false;  // another program has the terminal
  int columns = 0, rows = 0;
  bool too_small = false;    // smaller than 80x25: one line says so instead of the screen
  bool clear_first = false;  // the size changed: clear the terminal, then draw it all
  int resize_fd = -1;
  TerminalFeed feed;
};

Console g_console;

// How long the end of the program waits for a slow terminal to take the last screen.
constexpr int kCloseFlushMs = 3000;

constexpr char kClearTerminal[] = "\x1B[0m\x1B[H\x1B[2J";
constexpr std::string_view kTooSmall = "The terminal must be at least 80x25 to show this screen.";

// The terminal's modes as found, and what the fatal-signal path needs: plain data only.
termios g_saved_modes{};
int g_restore_fd = -1;
volatile std::sig_atomic_t g_modes_changed = 0;

// Fatal signals give the terminal back before the program dies.
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT};
struct sigaction g_previous_actions[std::size(kFatalSignals)];
bool g_last_ways_out_installed = false;
std::terminate_handler g_previous_terminate = nullptr;

void Write(std::string_view bytes) { FeedBytes(g_console.feed, bytes); }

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

// A controlling terminal on a standard descriptor is the caller's line when TUVO_FOSSIL puts
// the line there, and may be when TUVO_FOSSIL is unset (a drop file read later names the
// line); a sysop trying the door from a shell with "listen:" keeps the terminal.
bool ControllingTerminalMayBeTheLine(int fd) {
  if (!IsControllingTerminal(fd)) return false;
  const char* fossil = std::getenv("TUVO_FOSSIL");
  return fossil == nullptr || *fossil == '\0' || SerialLineUses(fd);
}

bool SameTerminal(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_rdev == sb.st_rdev;
}

struct FoundTerminal {
  int in_fd = -1, out_fd = -1;
  bool own_fd = false;
};

// The terminal a target stands for; false when there is none.
bool FindTerminal(ConsoleTarget target, FoundTerminal& found) {
  found = {};
  switch (target) {
    case ConsoleTarget::kNone:
    case ConsoleTarget::kSocket:  // served by platform/console_socket, not a terminal here
      return false;
    case ConsoleTarget::kAuto:
      if (!isatty(STDOUT_FILENO)) return false;
      found.out_fd = STDOUT_FILENO;
      if (isatty(STDIN_FILENO) && SameTerminal(STDIN_FILENO, STDOUT_FILENO)) found.in_fd = STDIN_FILENO;
      return true;
    case ConsoleTarget::kTty:
      found.out_fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (found.out_fd < 0) return false;
      // Under a board the controlling terminal may be the caller's own line on standard
      // input and output: the local screen must not be drawn into the caller's stream.
      if (ControllingTerminalMayBeTheLine(STDIN_FILENO) || ControllingTerminalMayBeTheLine(STDOUT_FILENO)) {
        close(found.out_fd);
        return false;
      }
      found.in_fd = found.out_fd;
      found.own_fd = true;
      return true;
  }
  return false;
}

bool WindowSize(int fd, int& columns, int& rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return false;
  columns = size.ws_col;
  rows = size.ws_row;
  return true;
}

// A size of 0 is a terminal that does not know its size (a serial console): taken as 80x25.
bool TooSmall(int columns, int rows) {
  return columns > 0 && rows > 0 && (columns < kScreenColumns || rows < kScreenRows);
}

// A descriptor of its own for drawing, so that it can be non-blocking without changing the
// terminal's shared open file (the shell's, after the program). Falls back to blocking writes
// on the terminal's descriptor when the terminal cannot be opened again.
int OpenFeedDescriptor(int out_fd, bool& own) {
  own = false;
  if (const char* name = ttyname(out_fd)) {
    const int fd = open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0 && SameTerminal(fd, out_fd)) {
      own = true;
      return fd;
    }
    if (fd >= 0) close(fd);
  }
  return out_fd;
}

// The size after SIGWINCH: 80x25 or more is drawn whole again at the top left, on a cleared
// terminal; less shows one line saying so. Video memory is untouched either way.
void FollowWindowSize() {
  Console& c = g_console;
  int columns = 0, rows = 0;
  if (!WindowSize(c.out_fd, columns, rows)) return;
  c.columns = columns;
  c.rows = rows;
  c.too_small = TooSmall(columns, rows);
  c.feed.terminal.columns = columns;
  c.feed.terminal.rows = rows;
  c.feed.shadow = PresenterShadow{};
  c.clear_first = true;
}

// After a size change, once the terminal has taken what was on its way: the clearing, and
// the line for a terminal that is too small.
[[gnu::hot]] void ClearAfterResize() {
  Console& c = g_console;
  if (!c.clear_first) return;
  c.clear_first = false;
  std::string bytes = kClearTerminal;
  if (c.too_small) bytes += kTooSmall.substr(0, static_cast<std::size_t>(std::max(c.columns - 1, 0)));
  Write(bytes);
}

[[gnu::hot]] int ConsoleWatches(pollfd* fds, int room) {
  const Console& c = g_console;
  int n = 0;
  if (!c.open) return 0;
  if (n < room && FeedBusy(c.feed)) fds[n++] = {c.feed.fd, POLLOUT, 0};
  if (n < room && c.resize_fd >= 0) fds[n++] = {c.resize_fd, POLLIN, 0};
  return n;
}

}  // namespace

bool ConsoleTerminalSize(ConsoleTarget target, int& columns, int& rows) {
  columns = rows = 0;
  FoundTerminal found;
  if (!FindTerminal(target, found)) return false;
  WindowSize(found.out_fd, columns, rows);
  if (found.own_fd) close(found.out_fd);
  return true;
}

ConsoleTarget ConsoleTargetFromEnv() {
  const char* value = std::getenv("TUVO_CONSOLE");
  if (value == nullptr) return ConsoleTarget::kAuto;
  if (std::strcmp(value, "none") == 0) return ConsoleTarget::kNone;
  if (std::strcmp(value, "tty") == 0) return ConsoleTarget::kTty;
  if (std::strcmp(value, "socket") == 0 || std::strncmp(value, "socket:", 7) == 0) return ConsoleTarget::kSocket;
  return ConsoleTarget::kAuto;
}

std::string ConsoleSocketPathFromEnv() {
  const char* value = std::getenv("TUVO_CONSOLE");
  if (value == nullptr || std::strncmp(value, "socket:", 7) != 0) return {};
  return value + 7;
}

bool ConsoleOpen(ConsoleTarget target) {
  if (g_console.open) return true;
  FoundTerminal found;
  if (!FindTerminal(target, found)) {
    // Someone types at a terminal whose screen went into a pipe (`door | tee log`): without
    // a word they would see nothing and their keys would go nowhere.
    if (target == ConsoleTarget::kAuto && isatty(STDIN_FILENO))
      WriteStandardErrorLine(
          "the sysop's screen needs a terminal, and standard output is not one: the door runs "
          "without it (as with TUVO_CONSOLE=none)");
    return false;
  }
  if (tcgetattr(found.out_fd, &g_saved_modes) != 0) {
    if (found.own_fd) close(found.out_fd);
    return false;
  }
  Console& c = g_console;
  const bool break_checking = c.break_checking;
  c = Console{};
  c.break_checking = break_checking;
  c.open = true;
  c.in_fd = found.in_fd;
  c.out_fd = found.out_fd;
  c.own_fd = found.own_fd;
  WindowSize(c.out_fd, c.columns, c.rows);
  c.too_small = TooSmall(c.columns, c.rows);
  c.feed.fd = OpenFeedDescriptor(c.out_fd, c.own_feed_fd);
  c.feed.terminal = {TerminalHasTrueColour(std::getenv("COLORTERM")), c.columns, c.rows};
  g_restore_fd = c.out_fd;

  InstallLastWaysOut();
  c.resize_fd = WatchWindowSize();
  TakeWindowSizeChange();
  ApplyRawModes();
  // What the terminal showed goes up into its scrollback; the PC screen starts on a clear one.
  const int rows = c.rows > 0 ? c.rows : kScreenRows;
  Write("\x1B[0m" + std::string(static_cast<std::size_t>(rows), '\n') + kClearTerminal);
  c.clear_first = c.too_small;  // then the line that says so
  SetKeyboardInput(c.in_fd);
  SetPresentHook(PresentScreen);
  SetPresentWatchHook(ConsoleWatches);
  return true;
}

void ConsoleClose() {
  Console& c = g_console;
  if (!c.open) return;
  if (TakeWindowSizeChange()) FollowWindowSize();
  // The last screen in the default palette: a fade broken off leaves it readable.
  FlushFeed(c.feed, kCloseFlushMs);
  ClearAfterResize();
  if (!c.too_small) FeedFrame(c.feed, TakeClosingFrame());
  Write(PresenterClosingBytes(c.feed.shadow, c.feed.terminal));
  FlushFeed(c.feed, kCloseFlushMs);
  SetPresentHook(nullptr);
  SetPresentWatchHook(nullptr);
  SetKeyboardInput(-1);
  if (g_modes_changed) {
    g_modes_changed = 0;
    // TCSANOW: draining a terminal that has stopped reading would never end.
    tcsetattr(c.out_fd, TCSANOW, &g_saved_modes);
  }
  if (c.own_feed_fd) close(c.feed.fd);
  if (c.own_fd) close(c.out_fd);
  g_restore_fd = -1;
  const bool break_checking = c.break_checking;
  c = Console{};
  c.break_checking = break_checking;
  WriteHeldStandardErrorLines();  // below what the program left on the screen
}

// Closed, break checking on. The last ways out (the fatal-signal handlers, the terminate
// handler) stay installed: they belong to the process.
void ResetConsole() {
  ConsoleClose();
  g_console = Console{};
}

bool ConsoleIsOpen() { return g_console.open; }

int ConsoleLend() {
  Console& c = g_console;
  if (!c.open) return -1;
  if (!c.lent) {
    PresentScreen();
    FlushFeed(c.feed, kCloseFlushMs);
    Write(PresenterClosingBytes(c.feed.shadow, c.feed.terminal));
    FlushFeed(c.feed, kCloseFlushMs);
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
  FollowWindowSize();  // the size read again, the whole screen drawn anew on a cleared one
  // What the program left goes up into the scrollback, as at opening.
  const int rows = c.rows > 0 ? c.rows : kScreenRows;
  Write("\x1B[0m" + std::string(static_cast<std::size_t>(rows), '\n'));
  PresentScreen();
}

[[gnu::hot]] void PresentScreen() {
  Console& c = g_console;
  if (!c.open || c.lent) return;
  if (TakeWindowSizeChange()) FollowWindowSize();
  if (!FeedPending(c.feed)) return;  // the terminal still takes the last frame: this one is skipped
  ClearAfterResize();
  if (c.too_small || FeedBusy(c.feed)) return;
  FeedScreen(c.feed);
}

int ConsoleColumns() { return g_console.columns; }
int ConsoleRows() { return g_console.rows; }

void ConsoleSetBreakChecking(bool on) {
  g_console.break_checking = on;
  if (g_console.open) ApplyRawModes();
}
