/*
 * Runs the door as one straight sequence. VeldranMain first checks for its two data files in the
 * program's directory, then looks at the first parameter, and each early exit ends through Halt,
 * so DoorStart runs only when both files exist and no help was asked for. From there picture,
 * title, caller list, prompt and credits follow in that order.
 */
#include "door/veldran.h"

#include <string>

#include "door/command_line.h"
#include "door/credits.h"
#include "door/door_files.h"
#include "door/last_callers.h"
#include "door/prompt_animation.h"
#include "doorkit/door.h"
#include "platform/runtime.h"

namespace {

// Before the session starts all of this reaches the local screen only.
[[noreturn]] void MissingFile(std::string_view message) {
  DoorClrScr();
  DoorStartupMessage(message);
  Halt(0);
}

[[noreturn]] void ShowHelp() {
  DoorClrScr();
  DoorTextColor(15);
  TextWriteLn(StdOutput, "");
  DoorTextColor(7);
  TextWriteLn(StdOutput, CP437("■ If you don't want local logons to appear"));
  TextWriteLn(StdOutput, CP437("■ use NOLOCAL as the first parameter."));
  DoorTextColor(8);
  TextWriteLn(StdOutput, CP437("■ Like This: C:\\VELDRAN\\VELDRAN.EXE NOLOCAL *M"));
  Halt(0);
}

}  // namespace

void VeldranMain() {
  const Text program_dir = ProgramDirectory();
  const std::string first = ParamStr(1);
  // The file checks come before the help test, so with the prompt file absent even a help
  // parameter gets the not-found message.
  if (!ProgramFileExists(program_dir, kPromptFileName)) MissingFile("veldran.pmt not found!");
  if (!ProgramFileExists(program_dir, kPictureFileName)) MissingFile("veldran.ans not found!");
  if (IsHelpParameter(first)) ShowHelp();
  const bool no_local = IsNoLocalParameter(first);

  DoorStart();
  DoorSetActivity("Veldran");
  DoorDisplayFile(program_dir + kPictureFileName, "", false);

  DoorGotoXY(kTitleColumn, kTitleRow);
  DoorTextColor(8);
  TextWrite(StdOutput, kDoorTitle);

  ShowLastCallers(LastCallersPath(), no_local);
  PromptAnimation(program_dir + kPromptFileName);
  CreditsSweep();
  Halt(0);
}
