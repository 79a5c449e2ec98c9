// The node activity file that tells the other nodes what this caller is doing.
#pragma once

#include <string_view>

// DoorSetActivity is declared in doorkit/door.h.
// Deletes this node's activity file; errors are ignored.
void ClearActivity();
