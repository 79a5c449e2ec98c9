// The door's first command-line parameter: help, NOLOCAL, or a normal run.
#pragma once

#include <string_view>

// "/?" or "?" exactly as typed.
bool IsHelpParameter(std::string_view first);
// NOLOCAL in any letter case (only the first 10 characters are looked at).
bool IsNoLocalParameter(std::string_view first);
