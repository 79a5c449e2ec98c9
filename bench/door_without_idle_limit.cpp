// The door as the board runs it, but with the kit's inactivity hook cleared, as a door may do
// with DoorSetInactivityHook(nullptr): an idle caller then stays at the prompt animation
// until a key or the time limit. Used by door_memory.sh to watch a door idle for longer
// than the kit's default four minutes allow.
#include "door/credits.h"
#include "door/door_files.h"
#include "door/last_callers.h"
#include "door/prompt_animation.h"
#include "door/usage_text.h"
#include "doorkit/door.h"
#include "platform/runtime.h"

namespace {

void DoorFlowWithoutIdleLimit() {
  const Text program_dir = ProgramDirectory();
  DoorStart();
  DoorSetInactivityHook(nullptr);
  DoorSetActivity("Veldran");
  DoorDisplayFile(program_dir + kPictureFileName, "", false);
  ShowLastCallers(LastCallersPath(), false);
  PromptAnimation(program_dir + kPromptFileName);
  CreditsSweep();
  Halt(0);
}

}  // namespace

int main(int argc, char** argv) {
  return DoorMain(argc, argv, DoorFlowWithoutIdleLimit, {"veldran", kVeldranUsage, ""});
}
