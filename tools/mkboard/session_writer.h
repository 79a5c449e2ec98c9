// The files a RemoteAccess board leaves for a door: an empty CONFIG.RA (the board is found
// by it) and EXITINFO.BBS for the sysop logged on locally (speed 0).
#pragma once

#include <string>

inline constexpr std::size_t kConfigRaSize = 6331;
inline constexpr std::size_t kExitInfoSize = 2363;

std::string ConfigRaBytes();
// A caller record: speed 0 is a local session; ANSI on.
std::string ExitInfoBytes(const std::string& user_name, unsigned speed, unsigned time_left);
