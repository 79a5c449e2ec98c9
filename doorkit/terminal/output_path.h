// The output path of the door's text device, for one written piece of at most 128 bytes:
// centring when the piece starts with "`C:", then byte by byte the abort-key check, the
// AVATAR filter, the code expansion, the caller's terminal and the local screen.
#pragma once

#include <string_view>

void OutputPiece(std::string_view piece);
