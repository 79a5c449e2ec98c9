// A line typed on either keyboard, echoed on both screens through the standard output.
#pragma once

#include "platform/runtime.h"

// The longest line: the buffer also holds its CR LF.
inline constexpr int kMaxTypedLine = 126;

// Reads keys until Enter and leaves the line with CR LF in the input buffer. BS erases the
// last character; extended keys and other control keys are ignored; beyond kMaxTypedLine
// characters further ones are neither taken nor echoed.
void ReadTypedLine(TextRec& f);
