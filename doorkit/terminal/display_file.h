// Display files: a screen the door names ("LockOut") is looked for as .AVT, .ANS or .ASC by
// the caller's emulation in the language's text directory, the program directory, the
// current directory and the board's text directory; its bytes go through the door's text
// device unchanged, optionally with a "more" prompt every page, and abort keys may stop it.
// DoorDisplayFile itself is declared in doorkit/door.h.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/bounded_text.h"

// DoorDisplayFile's results besides a key.
inline constexpr int kDisplayShown = 0;
inline constexpr int kDisplayNotFound = 1;
inline constexpr int kDisplayStopped = 2;

// The language text of the more prompt: its first three characters are the answers
// continue, stop and non-stop, the prompt shown starts at its fifth.
inline constexpr std::uint16_t kMorePromptText = 68;

// The names DoorDisplayFile tries for name, in order, for the session's emulation and
// directories. A name holding "\", "/" or "." is its only try.
std::vector<Text> DisplayFileTries(std::string_view name);

