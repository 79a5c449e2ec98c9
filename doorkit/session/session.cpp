#include "doorkit/session/session.h"

namespace {
DoorSession g_session;
}

bool DoorEnding = false;

DoorSession& Session() { return g_session; }
void ResetDoorSession() {
  g_session = DoorSession{};
  DoorEnding = false;
}
