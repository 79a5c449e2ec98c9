// Which BBS started the door: RemoteAccess (its CONFIG.RA here or in the directory RA names)
// or another BBS that marks itself with DORNODE and leaves a DORINFO?.DEF, or, with neither,
// a board that leaves a DOOR32.SYS (doorkit/session/door32.h).
#pragma once

// Sets BbsIsRa; with neither mark found, says so and ends the program with errorlevel 0.
void DetectBbs();
