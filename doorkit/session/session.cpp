/*
 * Keeps one DoorSession; resetting assigns into it, so references stay valid.
 */
#include "doorkit/session/session.h"

namespace {
DoorSession g_session;
}

DoorSession& Session() { return g_session; }
void ResetDoorSession() { g_session = DoorSession{}; }
