/*
 * Writes the caller's time and idle warnings, and registers these handlers in the session and the
 * sysop-side ones with the terminal code.
 */
#include "doorkit/console/default_hooks.h"

#include <string>

#include "doorkit/console/node_messages.h"
#include "doorkit/console/status_line.h"
#include "doorkit/door.h"
#include "doorkit/session/language.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/console_hooks.h"
#include "doorkit/terminal/fossil.h"

void DefaultTimeLeftHook(std::uint16_t time_left) {
  if (time_left >= 1 && time_left <= 3) {
    DoorWrite(DoorLangText(65).str() + " " + std::to_string(time_left) + " " + DoorLangText(40).str() + "!\a");
    DoorWriteLn();
  } else if (time_left == 0) {
    DoorWriteLn(DoorLangText(64));
    WaitOutputSent();
  }
}

bool DefaultInactivityHook(std::uint16_t idle_minutes) {
  // Only exact values act: 5 or more returns false, just like 0 to 2.
  if (idle_minutes == 3) {
    DoorWriteLn(DoorLangText(67).str() + "\a");
    return false;
  }
  if (idle_minutes == 4) {
    DoorWriteLn(DoorLangText(66).str() + "\a");
    // True means disconnect, so the farewell has to go out first.
    WaitOutputSent();
    return true;
  }
  return false;
}

void InstallDefaultHooks() {
  // Overwrites hooks set earlier through DoorSetTimeLeftHook or DoorSetInactivityHook, so a door
  // must set its own afterwards.
  DoorSession& s = Session();
  s.TimeLeftHook = DefaultTimeLeftHook;
  s.InactivityHook = DefaultInactivityHook;
}

void InstallConsoleHooks() {
  ConsoleHooks hooks;
  hooks.status_page = DoorStatusPage;
  hooks.status_fields = RefreshStatusFields;
  hooks.node_messages = ShowNodeMessages;
  SetConsoleHooks(hooks);
}
