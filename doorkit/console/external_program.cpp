#include "doorkit/console/external_program.h"

#include <string>

#include "doorkit/console/metacommands.h"
#include "doorkit/terminal/time_watch.h"
#include "doorkit/door.h"
#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/door_input.h"
#include "doorkit/terminal/fossil.h"
#include "platform/dos.h"
#include "platform/runtime.h"

namespace {

ProgramRunner g_runner = ExecProgram;

// A sysop must be able to see why an external chat never opens.
void Run(const CommandLineParts& parts) {
  const ExecOutcome outcome = g_runner(parts.program, parts.parameters);
  if (!outcome.started) DoorLog("Cannot run \"" + parts.program + "\": " + outcome.failure);
}

}  // namespace

void SetProgramRunner(ProgramRunner runner) { g_runner = runner != nullptr ? runner : ExecProgram; }

void ResetProgramRunner() { g_runner = ExecProgram; }

void DoorRunProgram(std::string_view command_line) {
  DoorSession& s = Session();
  const Text expanded = ExpandMetacommands(command_line);
  const bool was_frozen = s.TimeFrozen;
  s.TimeFrozen = true;
  WriteExitInfo();
  const std::string directory = GetCurrentDir();
  const CommandLineParts parts = SplitCommandLine(expanded.view());
  // The caller gets everything written so far before the program has the line.
  WaitOutputSent();
  // DOS had to shrink the door's memory block (function 4Ah) to make room for the program
  // and grow it again afterwards; a Linux process has its own memory, so nothing is given up.
  Run(parts);
  // The ticks the program took pass while the time is still frozen: the next poll must not
  // count them as used minutes.
  CountTicks();
  IdleTicks = 0;
  ResetDoorInput();
  if (const int error = ChangeDir(directory); error != 0) RunError(error);
  ReadExitInfo();
  s.TimeFrozen = was_frozen;
}
