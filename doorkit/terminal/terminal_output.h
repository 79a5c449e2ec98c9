// The screen operations a door calls directly (DoorTextColor, DoorGotoXY, DoorClrScr, …,
// declared in doorkit/door.h): each acts on the local screen and sends the equivalent
// sequence to the caller's terminal in its emulation.
#pragma once

// Brings the caller's terminal to TextAttr, sending only what differs from RemoteAttr.
void SyncRemoteAttr();
