// A recorder of the VGA's port accesses, for tests of palette fades and retrace waits.
#pragma once

#include <vector>

#include "platform/vga.h"

// Records every access from now on (on), or stops recording (off); the log stays.
void RecordPortAccesses(bool on);
const std::vector<PortAccess>& PortAccessLog();
// Not recording, log empty.
void ResetPortRecording();
