// The sysop's hot keys: the default actions that door start-up puts into HotKeyTable.
#pragma once

// Empties all slots and fills the defaults (Alt-C chat, G, H, L, N, O, Q, S, cursor up and down).
void InstallDefaultHotKeys();

void HotKeyGarbage();       // Alt-G
void HotKeyHangUp();        // Alt-H
void HotKeyLockOut();       // Alt-L
void HotKeyNextOn();        // Alt-N
void HotKeyPagingOverride();// Alt-O
void HotKeyQuit();          // Alt-Q
void HotKeySecurity();      // Alt-S
void HotKeyMinuteMore();    // cursor up
void HotKeyMinuteLess();    // cursor down
