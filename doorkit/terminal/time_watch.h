// The watch that runs on every keyboard poll: BIOS ticks turned into the caller's used
// minutes and idle time, the carrier, and the end of the session when time runs out.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t kTicksPerMinute = 1092;

// Ticks without a key (the key input clears it when a key waits and asks the inactivity
// hook from it). 16-bit, as the BIOS-era counters.
extern std::uint16_t IdleTicks;
// Ticks not yet turned into a used minute.
extern std::uint16_t MinuteTicks;

// The tick accounting alone: the ticks since the last one seen are added to the idle and
// minute counts (the minute count unless TimeFrozen). Ends nothing.
void CountTicks();
// Tick accounting, carrier, minutes and the status fields. May end the program.
void DoorTimeWatch();
// n minutes more (positive) or fewer (negative) for the caller, a watch after each one.
void DoorAdjustTime(std::int16_t minutes);

// Last tick seen 0 (so the next poll counts nothing), counters 0.
void ResetTimeWatch();
