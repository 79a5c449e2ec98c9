// The two key queues that merge the sysop's keyboard and the caller's terminal into one
// stream of PC keys, and where the last key read came from.
#pragma once

#include "platform/bounded_text.h"

// New keys are taken in only while a queue holds fewer than this many bytes; the rest wait
// in the keyboard's buffer or the serial driver until there is room.
inline constexpr std::size_t kKeyQueueRoom = 250;

extern Text LocalKeys;   // from the local keyboard, oldest first
extern Text RemoteKeys;  // from the caller, oldest first
extern bool LastKeyLocal;
// The last key taken from RemoteKeys was 00h and its scan code is still queued there.
extern bool RemotePairPending;

// Both queues empty, nothing pending.
void ResetKeyQueues();
