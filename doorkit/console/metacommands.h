// The metacommands of an external command line: "*" and a letter (either case), replaced
// by session data so that the program learns the caller's name, speed, port, line and time.
//
//   *B speed (0 local)   *C command interpreter   *F first name   *G 1 with ANSI, else 0
//   *L last name         *M nothing               *N line number  *P COM port
//   *R user record (signed)                       *T minutes left
#pragma once

#include <string>
#include <string_view>

#include "platform/bounded_text.h"

// A replacement is cut to this many characters.
inline constexpr std::size_t kMetacommandRoom = 40;

// The command line with its metacommands replaced, scanned from the first character;
// inserted text is not scanned again, and a "*" before any other character or at the end
// stays as it is.
Text ExpandMetacommands(std::string_view command_line);

// The command interpreter for *C: COMSPEC, else SHELL, else /bin/sh.
std::string CommandInterpreter();

// The program is everything before the first space, the parameters everything after it.
struct CommandLineParts {
  std::string program;
  std::string parameters;
};
CommandLineParts SplitCommandLine(std::string_view command_line);
