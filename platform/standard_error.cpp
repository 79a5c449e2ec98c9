#include "platform/standard_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <string>

#include "platform/console.h"
#include "platform/serial.h"

bool StandardErrorReachesSysop() {
  if (ConsoleIsOpen()) return false;
  if (::fcntl(STDERR_FILENO, F_GETFL) < 0) return false;
  return !SerialLineUses(STDERR_FILENO);
}

void WriteStandardErrorLine(std::string_view text) {
  std::string line = program_invocation_short_name;
  line += ": ";
  line += text;
  line += '\n';
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}
