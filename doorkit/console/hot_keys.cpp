#include "doorkit/console/hot_keys.h"

#include "doorkit/console/chat.h"
#include "doorkit/console/status_line.h"
#include "doorkit/terminal/time_watch.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "platform/runtime.h"

void InstallDefaultHotKeys() {
  auto& table = Session().HotKeyTable;
  table.fill(nullptr);
  table[46] = DoorChat;
  table[34] = HotKeyGarbage;
  table[35] = HotKeyHangUp;
  table[38] = HotKeyLockOut;
  table[49] = HotKeyNextOn;
  table[24] = HotKeyPagingOverride;
  table[16] = HotKeyQuit;
  table[31] = HotKeySecurity;
  table[72] = HotKeyMinuteMore;
  table[80] = HotKeyMinuteLess;
}

// Remote: DTR down, and the next poll finds the carrier gone and ends the session there.
void HotKeyHangUp() {
  if (Session().LocalSession) Halt(0);
  SetDTR(false);
}

void HotKeyQuit() { Halt(0); }

void HotKeyMinuteMore() {
  DoorAdjustTime(1);
  DoorStatusPage(1);
}

// The part of the current minute already gone is dropped: the watch counts a whole one now.
void HotKeyMinuteLess() {
  MinuteTicks = kTicksPerMinute;
  DoorStatusPage(1);
  DoorTimeWatch();
}
