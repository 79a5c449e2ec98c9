// Two figures of the message base that texts can show: the words of MSGINFO.BBS's first
// record and the number of records of USERS.BBS, both in MsgBaseDir. Each read opens the
// file with deny-write and closes it again.
#pragma once

#include <cstddef>

#include "platform/bounded_text.h"

// The 16-bit word at byte offset 0, 2 or 4 of MSGINFO.BBS, in decimal; "0" when the file
// cannot be opened or is too short to hold that word.
Text MessageInfoWord(std::size_t offset);
// The number of whole 1016-byte records of USERS.BBS; "0" when it cannot be opened.
Text UserCount();
