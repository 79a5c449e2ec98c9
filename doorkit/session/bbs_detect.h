// Which BBS started the door: RemoteAccess (its CONFIG.RA here or in the directory RA names)
// or another BBS that marks itself with DORNODE and leaves a DORINFO?.DEF, or, with neither,
// a board that leaves a DOOR32.SYS (doorkit/session/door32.h) or, without one, a DOOR.SYS
// (doorkit/session/door_sys.h).
#pragma once

// Sets BbsIsRa; with neither mark found, says so and ends the program with errorlevel 0.
void DetectBbs();

// Before the sysop's screen opens: on a board of DOOR32.SYS or DOOR.SYS, the caller's line
// as the file and the door's standard files give it, so that the screen is never drawn on
// the caller's line. Says nothing: DoorStart tells what is wrong.
void PlanDropFileLine();
