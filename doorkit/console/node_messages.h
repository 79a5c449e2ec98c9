// Messages that other nodes left for the caller on this line, in NODE<line>.RA (in the
// activity directory of CONFIG.RA, else in the BBS directory). On a board with several
// lines they are shown after every clear of the screen and then deleted.
#pragma once

// Shows the waiting messages through the door output (a ^A in a line waits for Enter
// instead), deletes the file and clears the screen again. Nothing on a single-line board
// or when no file can be opened; a read or delete failure ends the program with a run-time
// error.
void ShowNodeMessages();
// Not showing any.
void ResetNodeMessages();
