// A test's keys on the sysop's keyboard: PC key bytes ("\x00\x48" for Up) queued as if typed.
#pragma once

#include <string_view>

void PushLocalKeys(std::string_view pc_keys);
