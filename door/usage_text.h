// What veldran --help prints: the door's parameters and the environment a board sets for it.
#pragma once

#include <string_view>

extern const std::string_view kVeldranUsage;
