// The door's text device: once door start-up installs it behind the standard input and
// output, every write goes along the output path to the caller's terminal and the sysop's
// screen, and every line read comes from either keyboard. The standard files as the screen
// library had set them up are kept as the session's SavedInput and SavedOutput (the local
// screen alone).
#pragma once

#include "platform/runtime.h"

inline constexpr int kDeviceHandle = 0xFFFF;

// Keeps the standard files aside, gives both the door's device and opens them (input for
// reading, output for writing).
void InstallDoorDevice();
// Sets a record up for the door's device, closed.
void AssignDoor(TextRec& f);

// The device functions. Both report success always: the device raises no I/O error.
int DoorOpen(TextRec& f);
// Input: one typed line into the buffer. Output: the pending bytes along the output path.
// Either way the session's watch runs once afterwards (DoorKeyPressed).
int DoorInOut(TextRec& f);
