// Running another program in the middle of the session: the sysop's external chat program
// or a command interpreter (DoorRunProgram, declared in doorkit/door.h). The session goes to
// EXITINFO.BBS for the program to read and is taken back from there afterwards; the
// caller's minutes stand still meanwhile.
#pragma once

#include <string_view>

#include "platform/program_exec.h"

// What starts the program and waits for it: the platform's EXEC. Tests put a stand-in
// here (nullptr: EXEC again).
using ProgramRunner = ExecOutcome (*)(std::string_view program, std::string_view parameters);
void SetProgramRunner(ProgramRunner runner);
// Programs run for real again.
void ResetProgramRunner();
