#include "attach.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/visible_text.h"

namespace {

// How long a door that closed the connection at once may take to say why.
constexpr int kRefusalWaitMs = 1000;

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

// Loops because write may take only part of the data. A full non-blocking descriptor is waited on
// for up to 100 ms and tried again; other errors drop the rest without a report.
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
      return;
    }
  }
}

void WriteText(int fd, const std::string& text) { WriteAll(fd, text.data(), text.size()); }

// The sysop's terminal in raw mode for the time of the attach, and back as it was.
class RawTerminal {
 public:
  RawTerminal() {
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &saved_) != 0) return;
    termios raw = saved_;
    // Raw mode also turns off the signal keys, so Ctrl-C reaches the door as byte 03h instead of
    // raising SIGINT here.
    cfmakeraw(&raw);
    active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) == 0;
  }
  ~RawTerminal() {
    if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
  }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

 private:
  termios saved_{};
  bool active_ = false;
};

bool TrueColourTerminal() {
  const char* colorterm = std::getenv("COLORTERM");
  return colorterm != nullptr && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
}

int TerminalRows() {
  winsize size{};
  return ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_row : 0;
}

// Where the sysop learns the detach key: the window's title, and the line below the door's
// 80x25 screen when the terminal has one. The caller's name is the caller's own text: only
// its visible form goes into them.
std::string DetachNotice(const NodeStatus& node) {
  std::string text = "Node " + std::to_string(node.line);
  if (!node.caller.empty()) text += " (" + VisibleText(node.caller) + ")";
  text += ": Ctrl-] detaches";
  std::string bytes = "\x1B]2;" + text + "\x07";
  if (TerminalRows() > 25) bytes += "\x1B" "7\x1B[26;1H\x1B[0m\x1B[2K" + text + "\x1B" "8";
  return bytes;
}

// What the door said before it closed the connection (a refusal), without its line end.
std::string WhatTheDoorSaid(int fd) {
  std::string said;
  char bytes[256];
  for (pollfd p{fd, POLLIN, 0}; said.size() < 1024 && poll(&p, 1, kRefusalWaitMs) == 1;) {
    const ssize_t n = read(fd, bytes, sizeof bytes);
    if (n <= 0) break;
    said.append(bytes, static_cast<std::size_t>(n));
  }
  while (!said.empty() && (said.back() == '\n' || said.back() == '\r')) said.pop_back();
  return said;
}

}  // namespace

int AttachToNode(int fd, const NodeStatus& node) {
  const int line = node.line;
  const std::string& path = node.path;
  struct sigaction action {};
  action.sa_handler = Stop;  // no SA_RESTART: poll returns and the loop ends
  for (int number : {SIGTERM, SIGHUP, SIGINT}) sigaction(number, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);

  const std::string request = TrueColourTerminal() ? "attach truecolor\n" : "attach\n";
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
    // A door that refuses closes at once: its reason is more use than the broken pipe.
    const std::string reason = std::strerror(errno);
    const std::string said = WhatTheDoorSaid(fd);
    close(fd);
    WriteText(STDERR_FILENO, "tuvo-console: " + VisibleText(said.empty() ? path + ": " + reason : said) + "\n");
    return 1;
  }

  bool drew = false;  // the door sent its screen (an escape sequence), not only a message
  bool detached = false;
  std::string refusal;
  {
    RawTerminal raw;
    bool noticed = false;
    while (g_stop == 0) {
      pollfd fds[2] = {{fd, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      char bytes[4096];
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        const ssize_t n = read(fd, bytes, sizeof bytes);
        if (n <= 0) break;  // the door ended or closed the console
        if (!drew && std::memchr(bytes, 0x1B, static_cast<std::size_t>(n)) != nullptr) drew = true;
        if (drew) {
          WriteAll(STDOUT_FILENO, bytes, static_cast<std::size_t>(n));
          if (!noticed) WriteText(STDOUT_FILENO, DetachNotice(node)), noticed = true;
        } else {
          refusal.append(bytes, static_cast<std::size_t>(n));
        }
      }
      if (fds[1].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) break;
        const void* key = std::memchr(bytes, kDetachKey, static_cast<std::size_t>(n));
        const std::size_t keep = key == nullptr ? static_cast<std::size_t>(n) : static_cast<std::size_t>(static_cast<const char*>(key) - bytes);
        if (keep > 0 && send(fd, bytes, keep, MSG_NOSIGNAL) < 0) break;
        if (key != nullptr) {
          detached = true;
          break;
        }
      }
    }
  }
  close(fd);
  if (drew) WriteText(STDOUT_FILENO, "\x1B[0m\x1B[?25h\x1B]2;\x07\x1B[25;1H\r\n");
  while (!refusal.empty() && (refusal.back() == '\n' || refusal.back() == '\r')) refusal.pop_back();
  if (!refusal.empty()) WriteText(STDERR_FILENO, "tuvo-console: " + VisibleText(refusal) + "\n");
  if (detached) WriteText(STDOUT_FILENO, "Detached from node " + std::to_string(line) + "; the door goes on.\n");
  else if (drew) WriteText(STDOUT_FILENO, "The door on node " + std::to_string(line) + " closed its console.\n");
  return drew ? 0 : 1;
}
