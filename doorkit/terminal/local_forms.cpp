// First forms of the kit's operations: every one acts on the local screen and keyboard only.
#include "doorkit/door.h"

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"
#include "platform/screen.h"

namespace {
bool g_started = false;
}

void DoorStart() { g_started = true; }
void DoorSetActivity(std::string_view) {}
int DoorDisplayFile(std::string_view, std::string_view, bool) { return 1; }
void DoorWrite(std::string_view text) { TextWrite(StdOutput, text); }
void DoorWriteLn(std::string_view text) { TextWriteLn(StdOutput, text); }
bool DoorKeyPressed() { return LocalKeyPressed(); }
std::uint8_t DoorReadKey() { return LocalReadKey(); }
void DoorDelay(unsigned delay_ms) { Delay(delay_ms); }
