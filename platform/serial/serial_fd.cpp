// Descriptors the driver is given (fd:N), and what every line shares: what a descriptor is,
// non-blocking use, and giving back what opening changed.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/serial/serial_line.h"

namespace {
std::string g_line_failure;
}  // namespace

void NoteLineFailure(std::string_view what, std::string_view reason) {
  g_line_failure = std::string(what) + ": " + std::string(reason);
}

void NoteLineFailure(std::string_view what, int error) {
  std::string reason = std::strerror(error);
  // As the system's tools write it in the middle of a line: "connection refused".
  if (reason.size() > 1 && reason[0] >= 'A' && reason[0] <= 'Z' && !(reason[1] >= 'A' && reason[1] <= 'Z'))
    reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  NoteLineFailure(what, reason);
}

std::string TakeLineFailure() { return std::exchange(g_line_failure, std::string()); }

FdKind KindOfFd(int fd) {
  struct stat st {};
  NoteSystemCall();
  if (fstat(fd, &st) != 0) return FdKind::kOther;
  if (S_ISSOCK(st.st_mode)) return FdKind::kSocket;
  if (S_ISFIFO(st.st_mode)) return FdKind::kPipe;
  NoteSystemCall();
  if (S_ISCHR(st.st_mode) && isatty(fd)) return FdKind::kTerminal;
  return FdKind::kOther;
}

void MakeNonBlocking(SerialLine& line) {
  // Both flags are read before either is changed: stdin and stdout often share one open
  // description, and giving back must not leave it non-blocking.
  const bool in_needs = line.in_fd >= 0 && line.in_kind != FdKind::kSocket;
  const bool out_needs = line.out_fd >= 0 && line.out_fd != line.in_fd && line.out_kind != FdKind::kSocket;
  NoteSystemCall();
  if (in_needs) line.saved_in_flags = fcntl(line.in_fd, F_GETFL);
  NoteSystemCall();
  if (out_needs) line.saved_out_flags = fcntl(line.out_fd, F_GETFL);
  if (line.saved_in_flags >= 0) {
    NoteSystemCall();
    fcntl(line.in_fd, F_SETFL, line.saved_in_flags | O_NONBLOCK);
  }
  if (line.saved_out_flags >= 0) {
    NoteSystemCall();
    fcntl(line.out_fd, F_SETFL, line.saved_out_flags | O_NONBLOCK);
  }
}

bool OpenFdLine(int in_fd, int out_fd, SerialLine& line) {
  NoteSystemCall();
  const auto fail = [](int fd, int error) {
    NoteLineFailure("descriptor " + std::to_string(fd), error);
    return false;
  };
  if (in_fd < 0 || fcntl(in_fd, F_GETFL) < 0) return fail(in_fd, EBADF);
  NoteSystemCall();
  if (out_fd != in_fd && (out_fd < 0 || fcntl(out_fd, F_GETFL) < 0)) return fail(out_fd, EBADF);
  line.in_fd = in_fd;
  line.out_fd = out_fd;
  line.in_kind = KindOfFd(in_fd);
  line.out_kind = out_fd == in_fd ? line.in_kind : KindOfFd(out_fd);
  line.owns_fds = false;  // the board's handle: it stays open for the board
  line.telnet = line.in_kind == FdKind::kSocket;
  if (line.in_kind == FdKind::kSocket) KeepAlive(in_fd);
  const int terminal = line.in_kind == FdKind::kTerminal ? in_fd : line.out_kind == FdKind::kTerminal ? out_fd : -1;
  if (terminal >= 0) {
    if (!MakeTerminalRaw(terminal, line)) return fail(terminal, errno);
    // A serial line handed down by the board (DOOR32.SYS comm type 1) has its modem lines.
    line.modem_lines = ModemStatusReadable(terminal);
  }
  return true;
}

void CloseLine(SerialLine& line) {
  if (line.termios_fd >= 0) {
    // A serial device keeps HUPCL off: the last close must not hang up a caller who goes
    // back to the board.
    if (line.modem_lines) line.saved_termios.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
    NoteSystemCall();
    tcsetattr(line.termios_fd, TCSANOW, &line.saved_termios);
  }
  if (line.saved_out_flags >= 0) fcntl(line.out_fd, F_SETFL, line.saved_out_flags);
  if (line.saved_in_flags >= 0) fcntl(line.in_fd, F_SETFL, line.saved_in_flags);
  if (line.owns_fds) {
    if (line.in_kind == FdKind::kSocket) {
      // Unread input makes the close a reset, which can throw away the last output the
      // caller has not read yet: end the sending side first and take what is left.
      shutdown(line.in_fd, SHUT_WR);
      char scrap[512];
      for (int i = 0; i < 64 && recv(line.in_fd, scrap, sizeof scrap, MSG_DONTWAIT) > 0; ++i) {
      }
    }
    close(line.in_fd);
    if (line.out_fd != line.in_fd) close(line.out_fd);
  }
  line = SerialLine{};
}

void ResetLineFailure() { g_line_failure.clear(); }
