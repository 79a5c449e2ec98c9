// The prompt animation: the lines of VELDRAN.PMT played in turn at column 1 of row 23, each
// over the one before, about 30 ms apart, until a key waits.
#pragma once

#include <string_view>

#include "platform/runtime.h"

inline constexpr int kPromptRow = 23;

// One frame from the open file: the line's bytes as they are (an empty line's CR and LF go
// out and the next line follows in the same frame), then the pause, then at the end of the
// file back to its start. key_seen carries a key noticed after a frame to the end of the
// file. Returns true when the animation is over: a key while writing ends it after the
// current character.
bool PlayPromptFrame(TextRec& file, bool& key_seen);

// Opens the file and plays frames until a key ends the animation.
void PromptAnimation(std::string_view path);
