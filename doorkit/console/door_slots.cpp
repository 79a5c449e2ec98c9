// The procedure slots a door may fill: hot keys by extended key code and the two hooks.
#include "doorkit/session/session.h"
#include "tuvo/door.h"

void DoorSetHotKey(std::uint8_t scan_code, void (*action)()) {
  if (scan_code >= kHotKeySlots) return;
  Session().HotKeyTable[scan_code] = action;
}

void DoorSetTimeLeftHook(void (*hook)(std::uint16_t time_left)) { Session().TimeLeftHook = hook; }

void DoorSetInactivityHook(bool (*hook)(std::uint16_t idle_minutes)) { Session().InactivityHook = hook; }
