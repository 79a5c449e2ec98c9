#include "door/usage_text.h"
#include "door/veldran.h"
#include "doorkit/session/door_end.h"
#include "platform/console.h"
#include "platform/info_options.h"
#include "platform/runtime.h"
#include "platform/serial.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  // Before anything is opened: a signal ends the session through DoorEnd, never the process.
  InstallSignalHandlers();
  if (AnswerInfoOption(argc, argv, "veldran", kVeldranUsage, "Built on the Tuvo door kit v3.00.\n")) return 0;
  ConsoleTarget target = ConsoleTargetFromEnv();
  // The caller on standard input and output: the sysop's screen is the controlling terminal.
  if (SerialUsesStdio() && target == ConsoleTarget::kAuto) target = ConsoleTarget::kTty;
  ConsoleOpen(target);
  RegisterDoorEnd();
  return RunProgram(argc, argv, VeldranMain);
}
