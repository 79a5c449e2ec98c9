// Finding the program a command line names, and splitting its parameter text into the
// arguments it is given (DOS EXEC took one parameter text; Linux takes a list).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct ProgramLookup {
  std::string host_path;  // empty when nothing runnable was found
  std::string failure;    // why not, for the log
};

// A program with a directory part (a "\", "/" or drive letter) goes through the DOS path
// layer (platform/dos.h). A bare name is looked for in the current directory (its case
// matched as for any DOS path), then in each directory of PATH, as written. What is found
// must be a regular file this process may execute.
ProgramLookup FindProgram(std::string_view program);

// The parameter text split at blanks (spaces and tabs); runs of blanks separate, nothing
// else is special: quotes, ";", "|" and "$" reach the program as they stand.
std::vector<std::string> SplitParameters(std::string_view parameters);
