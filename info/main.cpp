#include <cstdio>

#include "info/halvorn.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace {
constexpr char kNeedsTerminal[] = "halvorn needs a terminal of at least 80x25.\n";
}  // namespace

int main(int argc, char** argv) {
  InstallSignalHandlers();
  // Asked before the console is opened: a terminal that is too small keeps what it shows and
  // gets the line at its cursor; without a terminal there would be no key to wait for.
  const ConsoleTarget target = ConsoleTargetFromEnv();
  int columns = 0, rows = 0;
  const bool terminal = ConsoleTerminalSize(target, columns, rows);
  const bool size_known = columns > 0 && rows > 0;
  if (!terminal || (size_known && (columns < kScreenColumns || rows < kScreenRows)) || !ConsoleOpen(target)) {
    std::fputs(kNeedsTerminal, stderr);
    return 0;
  }
  // Ctrl-C breaks off the program, as Ctrl-Break did.
  ConsoleSetBreakChecking(true);
  // Whatever ended the run (Quit, a signal, a failure), the info program ends with 0.
  RunProgram(argc, argv, HalvornMain);
  return 0;
}
