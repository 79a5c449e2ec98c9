// The per-security limits of RemoteAccess's LIMITS.RA, applied when the caller's security
// level changes.
#pragma once

#include <cstdint>

// Security := security. When LIMITS.RA can be opened (here, else in BbsDir), the record of
// the highest level not above it sets TimeLeft (its minutes per day less the minutes used,
// at least 1) and SpeedLimit (its value for the session's speed); without such a record both
// come from an all-zero one. A partial last record is a run-time error.
void ApplyLimits(std::uint16_t security);
