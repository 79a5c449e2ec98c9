/*
 * Hands the key bytes unchanged to the keyboard's own local queue.
 */
#include "testing/scripted_keys.h"

#include "platform/keyboard.h"

void PushLocalKeys(std::string_view pc_keys) { QueueLocalKeys(pc_keys); }
