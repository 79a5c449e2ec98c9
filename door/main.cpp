#include "door/veldran.h"
#include "platform/runtime.h"

int main(int argc, char** argv) { return RunProgram(argc, argv, VeldranMain); }
