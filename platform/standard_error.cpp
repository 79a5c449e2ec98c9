/*
 * Lines go to standard error only while it is open and is not the serial line. While the console
 * is open they collect in g_held_lines, in order, until WriteHeldStandardErrorLines puts them out.
 */
#include "platform/standard_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>  // program_invocation_short_name
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/serial.h"
#include "platform/visible_text.h"

namespace {

std::vector<std::string> g_held_lines;

bool StandardErrorIsSysops() {
  // F_GETFL changes nothing and fails on a closed descriptor, so it serves as the test for an open
  // one.
  return ::fcntl(STDERR_FILENO, F_GETFL) >= 0 && !SerialLineUses(STDERR_FILENO);
}

}  // namespace

bool StandardErrorReachesSysop() { return !ConsoleIsOpen() && StandardErrorIsSysops(); }

void TellSysopOnStandardError(std::string_view text) {
  if (!StandardErrorIsSysops()) return;
  if (ConsoleIsOpen())
    g_held_lines.emplace_back(text);
  else
    WriteStandardErrorLine(text);
}

void WriteHeldStandardErrorLines() {
  // The exchange empties the list before the first write, so a second call repeats nothing.
  for (const std::string& line : std::exchange(g_held_lines, {})) WriteStandardErrorLine(line);
}

void WriteStandardErrorLine(std::string_view text) {
  std::string line = program_invocation_short_name;
  line += ": ";
  line += VisibleText(text);  // a drop file's field in a message cannot act on the terminal
  line += '\n';
  std::string_view rest = line;
  // A short write goes on with the rest; an error other than EINTR drops it.
  while (!rest.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

void ResetStandardError() { g_held_lines.clear(); }
