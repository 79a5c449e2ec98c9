// The data that the RemoteAccess codes ^F <character> (the caller's record) and
// ^K <character> (the system) stand for. Looking the data up changes nothing: what a code
// does besides showing its data (hanging up, clearing, collecting) is the output path's.
#pragma once

#include <cstdint>

#include "platform/bounded_text.h"

// The text for ^F c; c upper-cased first. Empty for a character without data.
Text UserDataCode(std::uint8_t c);
// The text for ^K c; c upper-cased first. Empty for a character without data.
Text SystemDataCode(std::uint8_t c);
