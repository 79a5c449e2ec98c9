// The program around a door: what every door's main does, in the order it must be done.
#include "doorkit/door.h"
#include "doorkit/door_start_end.h"
#include "platform/console.h"
#include "platform/info_options.h"
#include "platform/runtime.h"
#include "platform/serial.h"
#include "platform/signals.h"

int DoorMain(int argc, char** argv, void (*door_flow)(), const DoorProgramInfo& info) {
  // Before anything is opened: a signal ends the session through DoorEnd, never the process.
  InstallSignalHandlers();
  if (AnswerInfoOption(argc, argv, info.name, info.usage, info.version_note)) return 0;
  ConsoleTarget target = ConsoleTargetFromEnv();
  // The caller on standard input and output: the sysop's screen is the controlling terminal.
  if (SerialUsesStdio() && target == ConsoleTarget::kAuto) target = ConsoleTarget::kTty;
  ConsoleOpen(target);
  RegisterDoorEnd();
  return RunProgram(argc, argv, door_flow);
}
