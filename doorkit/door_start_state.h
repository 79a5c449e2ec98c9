// What DoorStart leaves for DoorEnd.
#pragma once

// The door text device took the standard files over (they go back at the end).
extern bool DoorDeviceInstalled;
