// Line chat: both sides type into one scrolling text, each in its own colour; any terminal.
#pragma once

#include <string>

// The colour codes written before the sysop's and before the caller's typing.
inline constexpr const char* kSysopChatColour = "`a12:";
inline constexpr const char* kCallerChatColour = "`a3:";

// Until ESC (0) or a Ctrl-S from the sysop that leads to a richer screen (1).
int LineChat();
