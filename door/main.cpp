/*
 * Hands the run to DoorMain and returns its result as exit status.
 */
#include "door/usage_text.h"
#include "door/veldran.h"
#include "doorkit/door.h"

int main(int argc, char** argv) {
  return DoorMain(argc, argv, VeldranMain, {"veldran", kVeldranUsage, "Built on the Tuvo door kit v3.00.\n"});
}
