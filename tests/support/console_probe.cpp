// A small program for the console's end-to-end test: opens the console, draws, prints a
// line, waits for a key and shows it. After the key, "exit" leaves through exit() and
// "abort" through abort(), past RunProgram's own way out.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {

std::string Hex(std::uint8_t byte) {
  char text[4];
  std::snprintf(text, sizeof text, " %02X", byte);
  return text;
}

void ProbeMain() {
  ConsoleOpen(ConsoleTargetFromEnv());
  TextAttr = 0x1E;
  LocalGotoXY(10, 3);
  LocalWrite("PROBE DRAWN");
  TextAttr = 0x07;
  LocalGotoXY(1, 5);
  TextWriteLn(StdOutput, "probe waiting");
  std::string shown = "key";
  const std::uint8_t key = LocalReadKey();
  shown += Hex(key);
  if (key == 0) shown += Hex(LocalReadKey());
  TextWriteLn(StdOutput, shown);
  PresentScreen();
  if (ParamStr(1) == "exit") std::exit(7);
  if (ParamStr(1) == "abort") std::abort();
}

}  // namespace

int main(int argc, char** argv) { return RunProgram(argc, argv, ProbeMain); }
