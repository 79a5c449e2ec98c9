// The kit's key input and waiting: both keyboards merged into one stream of PC keys, the
// caller's terminal keys translated, the watchdogs run on every poll. DoorKeyPressed,
// DoorReadKey and DoorDelay are declared in doorkit/door.h.
#pragma once

#include <cstdint>
#include <string_view>

// After ESC "[" the third byte is awaited this long (or until the carrier goes).
inline constexpr int kCsiWaitMs = 1000;
// A lone ESC: this long without a further byte.
inline constexpr int kEscWaitMs = 100;

// DoorReadKey until the key is one of keys; extended keys are read whole and never match.
std::uint8_t WaitForKeyIn(std::string_view keys);
// Drops the keys that wait now: both queues, what the caller's line and the sysop's
// keyboard have delivered. Bytes that arrive later stay for the next read.
void FlushKeys();
// Gives the rest of this moment away: blocks until input arrives or the next tick is due.
void TimeSlice();

// Idle counters 0.
void ResetDoorInput();
