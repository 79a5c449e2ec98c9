// --help and --version, as every program a sysop runs answers them (GNU style): the text on
// standard output and exit status 0, before anything else starts. Only a first parameter is
// looked at; one that begins with "--" is never a meaningful door parameter.
#pragma once

#include <string_view>

// The release of the programs and their door kit.
inline constexpr std::string_view kReleaseVersion = "1.0";

// Prints help for --help, "<program> <release>" and the version note for --version.
// True when it answered (the program then ends with status 0).
bool AnswerInfoOption(int argc, char** argv, std::string_view program, std::string_view help,
                      std::string_view version_note = {});
