// The check for messages that other nodes left for this line, made after every clear of
// the screen.
#pragma once

// Shows the messages waiting for this line, if any (may clear the screen again).
void CheckNodeMessages();
