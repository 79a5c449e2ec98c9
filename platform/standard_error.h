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
// as the system's tools do ("veldran: ..."); errors are ignored.
void WriteStandardErrorLine(std::string_view text);
