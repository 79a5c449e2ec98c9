// The program around a door: what every door's main does, in the order it must be done.
#include "doorkit/door.h"
#include "doorkit/door_start_end.h"
#include "doorkit/session/bbs_detect.h"
#include "doorkit/session/door_data_dir.h"
#include "platform/console.h"
#include "platform/info_options.h"
#include "platform/runtime.h"
#include "platform/serial.h"
#include "platform/signals.h"

int DoorMain(int argc, char** argv, void (*door_flow)(), const DoorProgramInfo& info) {
  // Before anything is opened: a signal ends the session through DoorEnd, never the process.
  InstallSignalHandlers();
  if (AnswerInfoOption(argc, argv, info.name, info.usage, info.version_note)) return 0;
  TakeDataDirOption(argc, argv);
  // The line a DOOR32.SYS or DOOR.SYS names is known before the sysop's screen opens: the
  // screen must never be drawn on the caller's line.
  PlanDropFileLine();
  ConsoleTarget target = ConsoleTargetFromEnv();
  // The caller on standard input or output: the sysop's screen is the controlling terminal
  // (and nothing when that is the caller's line too).
  const bool caller_on_stdio = SerialUsesStdio() || SerialLineUsesStandardFiles();
  if (caller_on_stdio && target == ConsoleTarget::kAuto) target = ConsoleTarget::kTty;
  ConsoleOpen(target);
  RegisterDoorEnd();
  return RunProgram(argc, argv, door_flow);
}
