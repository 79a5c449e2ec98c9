// The node activity file UserDoes.<node>: one line telling the other nodes of a multi-line
// board what the caller on this node is doing. It lives in CONFIG.RA's ActivityDir, else in
// BbsDir, from the first DoorSetActivity until the door ends. (DoorSetActivity itself is one
// of the kit's public operations, in doorkit/door.h.)
#pragma once

#include <string>

// The activity file's DOS path for this node.
std::string ActivityFileName();

// Deletes this node's activity file; a missing file or any other error is ignored.
void ClearActivity();

// The last activity the door set (also on a single-line board), for the sysop's console.
const std::string& CurrentActivity();
// No activity set yet.
void ResetNodeActivity();
