// LASTCALL.BBS as RemoteAccess writes it: 118-byte records, oldest first.
#pragma once

#include <string>
#include <vector>

#include "board_description.h"

// The file's bytes; every byte the fields below do not cover is zero.
std::string LastCallBytes(const std::vector<LastCaller>& callers);
