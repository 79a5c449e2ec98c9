// The first stage of the output path: collects AVATAR commands (AVT/0+), performs each
// complete one on the local screen and passes it on to the caller's terminal as it came;
// every other byte is handed back for the rest of the path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text to pass on for byte b: b itself, nothing while a command is being collected,
// or the bytes of a command that turned out not to be one.
std::string FilterAvatar(std::uint8_t b);
// How many of the first bytes of text FilterAvatar would hand back unchanged, one by one,
// doing nothing else.
std::size_t AvatarPassesOnCount(std::string_view text);

// No command being collected.
void ResetAvatarFilter();
