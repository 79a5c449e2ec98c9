// The two key queues the door reads from: keys of the sysop's keyboard and of the caller's
// terminal, oldest first, in the PC form (a byte, or 00h and a scan code). The keyboard
// polling fills them; a reader that looks at a key and finds it is not its own puts it back
// at the front of the queue it came from, so that the door reads it next.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

// New keys are taken in only while a queue holds fewer than this many bytes; the rest wait
// in the keyboard's buffer or the serial driver until there is room.
inline constexpr std::size_t kKeyQueueRoom = 250;

extern Text LocalKeys;
extern Text RemoteKeys;
// The key DoorReadKey returned last came from the sysop's keyboard.
extern bool LastKeyLocal;

// Puts key in front of queue; a full queue loses its newest byte instead.
void PushKeyFront(Text& queue, std::uint8_t key);
// Puts the key last read back in front of the queue it came from (LastKeyLocal).
void PutKeyBack(std::uint8_t key);

bool KeysQueued();
// Takes the next queued key: the sysop's before the caller's, except that the scan code of
// a caller's extended key follows its 00h. False when both queues are empty.
bool TakeQueuedKey(std::uint8_t& key);

// Drops every queued key of both queues.
void DropQueuedKeys();

// Both queues empty, nothing pending.
void ResetKeyQueues();
