// The sysop's external chat program (CONFIG.RA's ExternalChatCmd), the chat's way out to
// another program.
#pragma once

// Runs ExternalChatCmd through DoorRunProgram and answers true; false when none is set.
bool RunExternalChat();
