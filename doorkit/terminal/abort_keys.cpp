#include "doorkit/terminal/abort_keys.h"

#include "doorkit/door.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "doorkit/terminal/key_queues.h"
#include "platform/clock.h"
#include "platform/wait.h"

Text AbortKeys;

namespace {

constexpr std::uint8_t kAbortMark = 0x00;

bool IsAbortKey(std::uint8_t key) {
  return key != kAbortMark &&
         AbortKeys.view().find(static_cast<char>(key)) != std::string_view::npos;
}

// Reads the waiting key. An abort key goes back to the front of its queue and true is
// returned; an extended key is read whole and dropped like every other key.
bool TakeKeyIsAbort() {
  const std::uint8_t key = DoorReadKey();
  if (key == 0) {
    DoorReadKey();
    return false;
  }
  if (!IsAbortKey(key)) return false;
  PutKeyBack(key);
  return true;
}

}  // namespace

void SetAbortKeys(std::string_view keys) {
  AbortKeys = Text(keys);
  if (!Session().LocalSession) WaitOutputSent();
}

bool AbortPending() {
  if (AbortKeys.empty()) return DoorKeyPressed();
  if (AbortRecorded()) return true;
  return DoorKeyPressed() && TakeKeyIsAbort();
}

std::uint8_t WaitAbortKey() {
  // Between polls the program sleeps until input arrives or the next tick.
  while (!AbortPending()) WaitForInput(MsToNextTick());
  const std::uint8_t key = DoorReadKey();
  if (!Session().LocalSession) PurgeOutput();
  AbortKeys.clear();
  return key;
}

bool SuppressOutputByte() {
  if (AbortKeys.empty()) return false;
  if (AbortRecorded()) return true;
  if (DoorKeyPressed() && TakeKeyIsAbort()) PushKeyFront(AbortKeys, kAbortMark);
  return false;
}

bool AbortRecorded() { return !AbortKeys.empty() && AbortKeys[0] == kAbortMark; }

void ResetAbortKeys() { AbortKeys.clear(); }
