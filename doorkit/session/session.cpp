/*
 * Defines the one global session and its ending flag, and resets both.
 */
#include "doorkit/session/session.h"

DoorSession SessionState;
bool DoorEnding = false;

void ResetDoorSession() {
  SessionState = DoorSession{};
  DoorEnding = false;
}
