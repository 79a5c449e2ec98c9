#include "doorkit/terminal/key_queues.h"

Text LocalKeys;
Text RemoteKeys;
bool LastKeyLocal = false;
bool RemotePairPending = false;

void ResetKeyQueues() {
  LocalKeys = Text();
  RemoteKeys = Text();
  LastKeyLocal = false;
  RemotePairPending = false;
}
