// The log: the BBS's own log file under RemoteAccess, else TUVO.LOG in the program directory.
#pragma once

#include <string_view>

// Appends one line; a line that cannot be written is lost without a word.
void DoorLog(std::string_view text);
