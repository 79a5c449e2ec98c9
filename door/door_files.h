// Where the door finds its files: its picture and prompt animation beside the program, the
// board's last-callers file in the directory that RA names.
#pragma once

#include <string_view>

#include "platform/bounded_text.h"

inline constexpr std::string_view kPromptFileName = "VELDRAN.PMT";
inline constexpr std::string_view kPictureFileName = "VELDRAN.ANS";

// The directory of the program's own path, expanded to a full path, with a final "\".
Text ProgramDirectory();
// True when the directory holds a plain file of that name (hidden, system and directory
// entries do not count).
bool ProgramFileExists(std::string_view program_dir, std::string_view name);
// RA followed by "\lastcall.bbs" ("\lastcall.bbs" on the current drive when RA is unset).
Text LastCallersPath();
