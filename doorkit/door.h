// The door kit's public operations: the one header a door includes. Besides the kit's own
// operations it brings what a door builds on: the kit's text, number and date helpers, code
// page 437 literals and the DOS services (directory search, environment). The run time's
// files (platform/runtime.h) and the bounded text type are the only other headers a door
// includes (scripts/check-door-includes.sh holds it to that).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "doorkit/text/text_helpers.h"
#include "platform/bounded_text.h"
#include "platform/cp437.h"
#include "platform/dos.h"

// ---- Program ---------------------------------------------------------------------------

// What a door says of itself for --help and --version.
struct DoorProgramInfo {
  std::string_view name;          // "veldran"
  std::string_view usage;         // the --help text
  std::string_view version_note;  // a line after "<name> <release>" for --version
};
// The whole program around a door's flow: signal handling before anything opens, --help and
// --version, the sysop's screen, DoorEnd at every end, then the flow. Returns the errorlevel.
int DoorMain(int argc, char** argv, void (*door_flow)(), const DoorProgramInfo& info);
// The directory the sysop named for the door's own files (--data-dir=DIR, else
// TUVO_DATA_DIR) as a DOS text ending in "\", so that one installed copy serves many
// boards; empty when none is named (the files then lie beside the program).
std::string DoorDataDir();

// ---- Session ---------------------------------------------------------------------------

// Turns the program into a door session (drop files, serial port, text device, status line).
void DoorStart();
// What this caller is doing, for the other nodes (at most 70 characters; written only on a
// multi-line board).
void DoorSetActivity(std::string_view activity);
// Appends one line to the log (the BBS's own under RemoteAccess); never fails visibly.
void DoorLog(std::string_view text);
// A line for the sysop before the session runs (a missing file of the door): the local
// screen, standard error when that screen goes nowhere, and the log.
void DoorStartupMessage(std::string_view text);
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
