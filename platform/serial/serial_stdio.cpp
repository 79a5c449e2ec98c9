// The caller on standard input and output: how Linux boards (and SSH) run native doors. The
// board does telnet when there is any, so the line is raw; a terminal is put into raw mode.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/serial/serial_line.h"

namespace {
int g_stdio_in = STDIN_FILENO;
int g_stdio_out = STDOUT_FILENO;
}  // namespace

int StdioInFd() { return g_stdio_in; }
int StdioOutFd() { return g_stdio_out; }

void SetStdioFds(int in_fd, int out_fd) {
  g_stdio_in = in_fd;
  g_stdio_out = out_fd;
}

bool OpenStdioLine(SerialLine& line) {
  NoteSystemCall();
  if (fcntl(g_stdio_in, F_GETFL) < 0) {
    NoteLineFailure("standard input", EBADF);
    return false;
  }
  NoteSystemCall();
  if (fcntl(g_stdio_out, F_GETFL) < 0) {
    NoteLineFailure("standard output", EBADF);
    return false;
  }
  line.in_fd = g_stdio_in;
  line.out_fd = g_stdio_out;
  line.in_kind = KindOfFd(g_stdio_in);
  line.out_kind = KindOfFd(g_stdio_out);
  line.owns_fds = false;
  line.telnet = false;
  if (line.in_kind == FdKind::kSocket) KeepAlive(g_stdio_in);  // a board started from inetd
  if (line.in_kind == FdKind::kTerminal) return MakeTerminalRaw(g_stdio_in, line);
  if (line.out_kind == FdKind::kTerminal) return MakeTerminalRaw(g_stdio_out, line);
  return true;
}

void ResetStdioFds() { SetStdioFds(STDIN_FILENO, STDOUT_FILENO); }
