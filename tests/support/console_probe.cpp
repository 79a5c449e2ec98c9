// A small program for the console's end-to-end test: opens the console, draws, prints a
// line, waits for a key and shows it. After the key, "exit" leaves through exit() and
// "abort" through abort(), "terminate" through std::terminate, past RunProgram's own way
// out; "nobreak" turns break checking
// off, so that Ctrl-C is a key.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/signals.h"
#include "platform/screen.h"

namespace {

std::string Hex(std::uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, " %02X", byte);
  return text;
}

void ProbeMain() {
  InstallSignalHandlers();
  if (!ConsoleOpen(ConsoleTargetFromEnv())) std::fputs("probe without console\n", stderr);
  if (ParamStr(1) == "nobreak") ConsoleSetBreakChecking(false);
  TextAttr = 0x1E;
  LocalGotoXY(10, 3);
  LocalWrite("PROBE DRAWN");
  TextAttr = 0x07;
  LocalGotoXY(1, 5);
  TextWriteLn(StdOutput, "size " + std::to_string(ConsoleColumns()) + "x" + std::to_string(ConsoleRows()));
  TextWriteLn(StdOutput, "probe waiting");
  std::string shown = "key";
  const std::uint8_t key = LocalReadKey();
  shown += Hex(key);
  if (key == 0) shown += Hex(LocalReadKey());
  TextWriteLn(StdOutput, shown);
  PresentScreen();
  if (ParamStr(1) == "exit") std::exit(7);
  if (ParamStr(1) == "abort") std::abort();
  if (ParamStr(1) == "terminate") std::terminate();
}

}  // namespace

int main(int argc, char** argv) { return RunProgram(argc, argv, ProbeMain); }
