// Tuvo, a door kit: the operations a door calls. Include this header and link Tuvo::tuvo
// (CMake) or `pkg-config --libs tuvo`.
//
// The kit polls: every write, key check, key read and pause runs the session's watch (the
// caller's minutes, the carrier, the sysop's hot keys), and the watch may end the program at
// that call: the caller hung up, the time ran out, the caller was idle too long, the sysop
// pressed a hot key that ends the session. The program then unwinds to DoorMain, which hands
// the session back to the board and returns the errorlevel. A door therefore keeps no state
// that must be saved at the end except through DoorLog or files it writes as it goes.
//
// Errorlevels: 0 a normal end, the door's own through Halt; the run time's numbers for a
// failed file operation of the kit (2 file not found, 3 path not found, 5 access denied,
// 100 read error, 101 write error, 103 file not open); 255 an unexpected error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tuvo/bounded_text.h"

// ---- Program ---------------------------------------------------------------------------

// What a door says of itself for --help and --version.
struct DoorProgramInfo {
  std::string_view name;          // "hello-door"
  std::string_view usage;         // the --help text
  std::string_view version_note;  // a line after "<name> <release>" for --version
};
// The whole program around a door's flow: signal handling before anything opens, --help and
// --version, the sysop's screen, DoorEnd at every end, then the flow. Returns the errorlevel
// (return it from main).
int DoorMain(int argc, char** argv, void (*door_flow)(), const DoorProgramInfo& info);
// The directory the sysop named for the door's own files (--data-dir=DIR, else
// TUVO_DATA_DIR) as a DOS text ending in "\", so that one installed copy serves many
// boards; empty when none is named (the files then lie beside the program).
std::string DoorDataDir();

// Ends the program with errorlevel. DoorMain hands the session back to the board at every end
// (the caller's record, the node's files, the line); afterwards the operations act on the
// sysop's screen alone. Never returns.
[[noreturn]] void Halt(int errorlevel);

// ---- Session ---------------------------------------------------------------------------

// Turns the program into a door session: reads the drop files, opens the caller's line, takes
// over the standard files, shows the status line. Call it first in the flow; a second call
// does nothing. Ends the program when the drop files are missing or unreadable, or the line
// cannot be opened (the reason on the sysop's screen and in the log).
void DoorStart();
// What this caller is doing, for the other nodes (at most 70 characters; written only on a
// multi-line board).
void DoorSetActivity(std::string_view activity);
// Appends one line to the board's log (RemoteAccess's own, else TUVO.LOG); never ends the
// program: a line that cannot be written is lost, the first loss told on standard error.
void DoorLog(std::string_view text);
// A line for the sysop before the session runs (a missing file of the door): the local
// screen, standard error when that screen goes nowhere, and the log.
void DoorStartupMessage(std::string_view text);

// ---- Output ----------------------------------------------------------------------------
// Every output operation goes to the caller and the sysop's screen, and may end the program
// (the watch runs while the line drains).

// Writes text; backtick codes and RemoteAccess's control codes in it act.
void DoorWrite(std::string_view text);
void DoorWriteLn(std::string_view text = {});
// Column x, row y, both from 1.
void DoorGotoXY(int x, int y);
// Colours 0 to 15 (16 and above blink), backgrounds 0 to 7, as on the PC.
void DoorTextColor(int colour);
void DoorTextBackground(int colour);
void DoorClrScr();
void DoorClrEol();
void DoorLowVideo();
void DoorHighVideo();
// ch count times (an AVATAR caller gets one repeat command for 3 or more).
void DoorRepeatChar(char ch, std::uint8_t count);

// Shows a display file: a bare name ("Hello") is looked for as .AVT, .ANS or .ASC by the
// caller's terminal, in the language's text directory, the program's directory, the current
// directory and the board's text directory; a name holding "\", "/" or "." is its only try.
// A key of abort_keys stops it; page_pauses asks the language's "more" prompt every page. Returns 0 shown whole, 1 nothing could be opened, 2 the
// caller stopped it at a page prompt, or the abort key pressed.
int DoorDisplayFile(std::string_view name, std::string_view abort_keys, bool page_pauses);

// ---- Input and time --------------------------------------------------------------------
// Each of these runs the watch and may end the program.

// True when a key waits on either keyboard.
bool DoorKeyPressed();
// The next key, waiting for one (extended keys as 00h, then the scan code).
std::uint8_t DoorReadKey();
// Reads one line typed on either keyboard, echoed on both screens.
Text DoorReadLn();
// Pauses delay_ms milliseconds, in whole ticks of 55 ms.
void DoorDelay(unsigned delay_ms);
// minutes more (positive) or fewer (negative) for this caller; fewer may end the session.
void DoorAdjustTime(std::int16_t minutes);

// ---- Hot keys and hooks ----------------------------------------------------------------
// DoorStart fills these with the kit's defaults (Alt-C chat, Alt-H hang-up, cursor up and
// down for a minute more or less ...); set them after DoorStart. An action may end the
// program as any operation may.

// The sysop's key with extended code scan_code (0 to 150) runs action; nullptr empties the
// slot. A code above 150 is ignored.
void DoorSetHotKey(std::uint8_t scan_code, void (*action)());
// Called once per used minute with the minutes left (the default warns at 3, 2 and 1 and says
// goodbye at 0).
void DoorSetTimeLeftHook(void (*hook)(std::uint16_t time_left));
// Asked once per idle minute; true ends the session (the default warns at 3 and ends at 4).
void DoorSetInactivityHook(bool (*hook)(std::uint16_t idle_minutes));

// ---- Language, programs, chat ----------------------------------------------------------

// Text number n of the caller's language (the board's .RAL file, else built-in English);
// empty for a number without a text. Never ends the program.
Text DoorLangText(std::uint16_t n);
// Runs another program with the command line (metacommands such as *N, the node, replaced by
// session data) and returns when it has ended. The caller's record goes to EXITINFO.BBS before
// and is read back after, so what the program changed (the time left) is in force afterwards.
// Ends the program when that file cannot be written or read.
void DoorRunProgram(std::string_view command_line);
// The sysop's chat with the caller, as Alt-C starts it; returns when the sysop ends it.
void DoorChat();
