// The settable clock: from UseTestClock on, every reading of the time comes from a clock
// that moves only when a test advances it or the program waits (a wait lets its time pass at
// once instead of blocking).
#pragma once

#include <cstdint>

void UseTestClock(int year, int month, int day, int hour, int minute, int second,
                  int hundredths = 0);
void AdvanceTestClock(std::int64_t ms);
bool TestClockActive();
// The system clock again.
void UseRealClock();
// The settable clock back at its start (it stays installed only if it was).
void ResetTestClock();
