// The door's start and end: DoorStart (doorkit/door.h) turns the program into a door
// session; DoorEnd, run at every end of the program, hands the session back to the BBS.
#pragma once

// Registers DoorEnd as an exit procedure. Called once when the program starts, before the
// door's own code runs (the run time's exit procedures then run it at every end).
void RegisterDoorEnd();
void DoorEnd();

// What the start and end keep between them (the text device's mark) back to program start.
void ResetDoorStartEnd();
