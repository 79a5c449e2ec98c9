#include "doorkit/console/hot_keys.h"

#include "doorkit/console/chat.h"
#include "doorkit/console/status_line.h"
#include "doorkit/terminal/time_watch.h"
#include "doorkit/session/session.h"
#include "doorkit/terminal/fossil.h"
#include "platform/keyboard.h"
#include "platform/runtime.h"

void InstallDefaultHotKeys() {
  auto& table = Session().HotKeyTable;
  table.fill(nullptr);
  table[kScanAltC] = DoorChat;
  table[kScanAltG] = HotKeyGarbage;
  table[kScanAltH] = HotKeyHangUp;
  table[kScanAltL] = HotKeyLockOut;
  table[kScanAltN] = HotKeyNextOn;
  table[kScanAltO] = HotKeyPagingOverride;
  table[kScanAltQ] = HotKeyQuit;
  table[kScanAltS] = HotKeySecurity;
  table[kScanUp] = HotKeyMinuteMore;
  table[kScanDown] = HotKeyMinuteLess;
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
