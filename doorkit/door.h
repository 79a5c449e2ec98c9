// The door kit's public operations: the one header a door includes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/bounded_text.h"

// ---- Session ---------------------------------------------------------------------------

// Turns the program into a door session (drop files, serial port, text device, status line).
void DoorStart();
// What this caller is doing, for the other nodes (at most 70 characters; written only on a
// multi-line board).
void DoorSetActivity(std::string_view activity);
// Appends one line to the log (the BBS's own under RemoteAccess); never fails visibly.
void DoorLog(std::string_view text);
// Runs another program with the command line (its metacommands replaced by session data)
// and returns when it has ended. The session goes to EXITINFO.BBS before and is read back
// after, so what the program changed there (the time left) is in force afterwards.
void DoorRunProgram(std::string_view command_line);

// ---- Screen ----------------------------------------------------------------------------

void DoorGotoXY(int x, int y);
void DoorTextColor(int colour);
void DoorTextBackground(int colour);
void DoorClrScr();
void DoorClrEol();
void DoorLowVideo();
void DoorHighVideo();
// ch count times on both screens (an AVATAR caller gets one repeat command for 3 or more).
void DoorRepeatChar(char ch, std::uint8_t count);

// Shows a display file; returns 0 when shown whole, 1 when nothing could be opened, 2 when
// the caller stopped it, or the abort key.
int DoorDisplayFile(std::string_view name, std::string_view abort_keys, bool page_pauses);

// Writes through the standard output file (both screens once the session runs).
void DoorWrite(std::string_view text);
void DoorWriteLn(std::string_view text = {});
// Reads one line typed on either keyboard, echoed on both screens.
Text DoorReadLn();

// ---- Keys and time ---------------------------------------------------------------------

// True when a key waits on either keyboard; runs the session's watch.
bool DoorKeyPressed();
// The next key, waiting for one (extended keys as 00h then the scan code).
std::uint8_t DoorReadKey();
// Pauses delay_ms milliseconds, in whole ticks, watching the session meanwhile.
void DoorDelay(unsigned delay_ms);
