// The door text device behind the standard input and output once the session runs: every
// write reaches both screens, every line read comes from either keyboard.
#pragma once

#include <string>

#include "platform/bounded_text.h"

// Keys with which the caller may stop the current output; empty: no abort checking. A
// first byte 00h: an abort was recorded and further output is suppressed.
extern Text AbortKeys;

// Saves the standard files in SavedInput and SavedOutput and puts the device behind them.
void InstallDoorDevice();
// One line from the standard input (either keyboard, echoed to both screens).
std::string DoorReadLn();
