// Standard error as the sysop's second way to read what the program tells them: used when
// the local screen goes nowhere (no terminal, or the caller's line on standard input and
// output). Never when standard error is itself the caller's line, as it is when a board
// hands the caller all three standard descriptors.
#pragma once

#include <string_view>

// True when nothing draws the local screen and standard error is open and is not the
// caller's line.
bool StandardErrorReachesSysop();
// Writes one line (UTF-8, without its line end) to standard error after the program's name,
// as the system's tools do ("veldran: ..."), in its visible form (platform/visible_text.h);
// errors are ignored.
void WriteStandardErrorLine(std::string_view text);

// A line the sysop must get even while the local screen is drawn (a log that cannot be
// written): on standard error at once when nothing draws the screen, else once the
// terminal is given back (in the middle of the screen it would be drawn over). Never when
// standard error is the caller's line.
void TellSysopOnStandardError(std::string_view text);
// Writes what TellSysopOnStandardError held back; the console calls it when it closes.
void WriteHeldStandardErrorLines();
// No lines held.
void ResetStandardError();
