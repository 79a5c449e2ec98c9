#include <cstdio>

#include "info/halvorn.h"
#include "platform/console.h"
#include "platform/info_options.h"
#include "platform/runtime.h"
#include "platform/screen.h"
#include "platform/signals.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: halvorn\n"
    "       halvorn --help | --version\n"
    "The group's info program: an intro with music and equalizer bars, then a menu\n"
    "of the group's logo, members, boards, releases, information and an application\n"
    "form, saved as an .app file in the current directory. It needs a terminal of at\n"
    "least 80x25; the music plays where there is a sound device.\n"
    "Keys: arrows, PgUp, PgDn, Enter and Esc; Ctrl-C ends it. Exit status: always 0.\n";

constexpr char kNeedsTerminal[] = "halvorn needs a terminal of at least 80x25.\n";
}  // namespace

int main(int argc, char** argv) {
  InstallSignalHandlers();
  if (AnswerInfoOption(argc, argv, "halvorn", kUsage)) return 0;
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
