#include "door/veldran.h"
#include "doorkit/session/door_start_end.h"
#include "platform/console.h"
#include "platform/runtime.h"
#include "platform/serial.h"

int main(int argc, char** argv) {
  ConsoleTarget target = ConsoleTargetFromEnv();
  // The caller on standard input and output: the sysop's screen is the controlling terminal.
  if (SerialUsesStdio() && target == ConsoleTarget::kAuto) target = ConsoleTarget::kTty;
  ConsoleOpen(target);
  RegisterDoorEnd();
  return RunProgram(argc, argv, VeldranMain);
}
