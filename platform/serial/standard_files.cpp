// What the door's standard input and output are, and the descriptors a service manager
// passed: the facts a drop file's line is checked against before the line is opened.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <string_view>

#include "platform/serial.h"
#include "platform/serial/serial_line.h"

namespace {

bool SameOpenFile(int a, int b) {
  struct stat sa {}, sb {};
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsStream(FdKind kind) { return kind == FdKind::kSocket || kind == FdKind::kPipe; }

// A decimal environment value, or -1.
long EnvNumber(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return -1;
  long number = 0;
  const auto [end, error] = std::from_chars(value, value + std::strlen(value), number);
  return error == std::errc() && *end == '\0' ? number : -1;
}

}  // namespace

StandardFiles SerialStandardFiles(int handle) {
  StandardFiles facts;
  const FdKind in = KindOfFd(StdioInFd());
  const FdKind out = KindOfFd(StdioOutFd());
  facts.stream = IsStream(in) && IsStream(out);
  facts.socket = in == FdKind::kSocket;
  facts.terminal = in == FdKind::kTerminal && out == FdKind::kTerminal;
  if (handle >= 0) {
    facts.handle_is_stdio = SameOpenFile(handle, StdioInFd()) || SameOpenFile(handle, StdioOutFd());
    facts.handle_is_line = SerialHandleIsLine(handle);
  }
  return facts;
}

bool SerialPassedSocket() {
  // sd_listen_fds(3): the descriptors from 3 on are ours when LISTEN_PID names this process.
  return EnvNumber("LISTEN_PID") == static_cast<long>(getpid()) && EnvNumber("LISTEN_FDS") >= 1;
}

bool SerialLineUsesStandardFiles() { return SerialLineUses(STDIN_FILENO) || SerialLineUses(STDOUT_FILENO); }
