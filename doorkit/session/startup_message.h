// What the kit (and the door, through DoorStartupMessage) tells the sysop before the
// session runs: a missing door file, a drop file or configuration file that cannot be
// opened, no BBS, no serial driver, a failed write-back. The line goes to the local screen
// as it always did; when that screen goes nowhere (no terminal, the caller on standard input
// and output) it also goes to standard error, unless standard error is the caller's line;
// and it is written to the log at once (TUVO.LOG beside the program while start-up knows no
// other log). The caller's line never gets it.
#pragma once

#include <string_view>

// detail, when given, goes to standard error and the log after the text, in brackets: what
// the sysop needs to put it right (the channel and the system's reason).
void StartupMessage(std::string_view text, std::string_view detail = {});
