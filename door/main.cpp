#include "door/veldran.h"
#include "platform/console.h"
#include "platform/runtime.h"

int main(int argc, char** argv) {
  ConsoleOpen(ConsoleTargetFromEnv());
  return RunProgram(argc, argv, VeldranMain);
}
