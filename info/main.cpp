#include <cstdio>

#include "info/halvorn.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  InstallSignalHandlers();
  if (ConsoleOpen(ConsoleTargetFromEnv())) {
    if (ConsoleColumns() < kScreenColumns || ConsoleRows() < kScreenRows) {
      ConsoleClose();
      std::fputs("halvorn needs a terminal of at least 80x25.\n", stdout);
      return 0;
    }
    // Ctrl-C breaks off the program, as Ctrl-Break did.
    ConsoleSetBreakChecking(true);
  }
  // Whatever ended the run (Quit, a signal, a failure), the info program ends with 0.
  RunProgram(argc, argv, HalvornMain);
  return 0;
}
