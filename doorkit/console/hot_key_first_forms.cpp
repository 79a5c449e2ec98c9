// First forms of the sysop's actions not built yet: the keys are taken (they never reach
// the door) and do nothing.
#include "doorkit/console/hot_keys.h"

void HotKeyChat() {}
void HotKeyGarbage() {}
void HotKeyLockOut() {}
void HotKeyNextOn() {}
void HotKeyPagingOverride() {}
void HotKeySecurity() {}
