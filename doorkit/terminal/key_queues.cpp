/*
 * Keeps the two keyboards' bytes apart and hands them out as one stream. TakeQueuedKey notes in
 * LastKeyLocal which queue it used, and PutKeyBack relies on that, so a key must go back before
 * another is taken. A pending flag carries the caller's half-read pair from one call to the next.
 */
#include "doorkit/terminal/key_queues.h"

Text LocalKeys;
Text RemoteKeys;
bool LastKeyLocal = false;

namespace {

// The caller's 00h was taken and its scan code is still queued.
bool g_remote_pair_pending = false;

std::uint8_t TakeFront(Text& queue) {
  const std::uint8_t key = queue[0];
  queue = queue.Sub(1);
  return key;
}

}  // namespace

void PushKeyFront(Text& queue, std::uint8_t key) {
  Text grown;
  grown.push_back(key);
  grown += queue.view();  // a full queue keeps its first 255 bytes
  queue = grown;
}

void PutKeyBack(std::uint8_t key) { PushKeyFront(LastKeyLocal ? LocalKeys : RemoteKeys, key); }

bool KeysQueued() { return !LocalKeys.empty() || !RemoteKeys.empty(); }

bool TakeQueuedKey(std::uint8_t& key) {
  if (!KeysQueued()) return false;
  if ((g_remote_pair_pending && !RemoteKeys.empty()) || LocalKeys.empty()) {
    key = TakeFront(RemoteKeys);
    // With 00h 72 queued, taking 00h sets the flag, so 72 comes next even if a local key waits.
    g_remote_pair_pending = key == 0 && !RemoteKeys.empty();
    LastKeyLocal = false;
  } else {
    key = TakeFront(LocalKeys);
    LastKeyLocal = true;
  }
  return true;
}

void DropQueuedKeys() {
  LocalKeys.clear();
  RemoteKeys.clear();
  g_remote_pair_pending = false;
}

void ResetKeyQueues() {
  LocalKeys.clear();
  RemoteKeys.clear();
  LastKeyLocal = false;
  g_remote_pair_pending = false;
}
