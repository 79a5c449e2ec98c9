// Time on the PC: the BIOS tick count at 0040:006C (18.2 ticks a second since midnight,
// back to 0 at midnight) and the DOS date and time. All of it runs on one clock: the real
// time of day, or another time source installed in its place (the tests' settable clock).
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/kernel_clock.h"

inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;  // 1573040, the BIOS rollover count
inline constexpr std::int64_t kMsPerDay = 86'400'000;

struct DosDate {
  std::uint16_t year;
  std::uint8_t month, day;
  std::uint8_t weekday;  // 0 = Sunday, as DOS function 2Ah gives it
};

struct DosTime {
  std::uint8_t hour, minute, second, hundredths;
};

std::uint32_t BiosTicks();
// The tick count a few milliseconds late at most, for a count of the ticks that pass, read
// on every key check. Never for a wait measured with MsToNextTick: the tick it waits for may
// not show here yet.
std::uint32_t CoarseBiosTicks();
DosDate GetDate();
DosTime GetTime();

// Milliseconds on a steady count, for timeouts that must not jump with the time of day.
std::int64_t SteadyMs();

// The clock as the kernel's coarse steady clock shows it (a few milliseconds of grain), read
// in a few instructions: for work that need only be redone when it moved on. The coarse
// time of day, and so the tick count of CoarseBiosTicks, moves with it (the kernel updates
// both at once), except when the clock is set: that shows at its next step. With a time
// source, its steady and its day time.
struct CoarseClocks {
  std::int64_t steady = -1;   // the coarse steady clock's seconds; with a source, its steady ms
  std::int64_t fraction = 0;  // and nanoseconds; with a source, its milliseconds since midnight
  bool operator==(const CoarseClocks&) const = default;
};
// Inline, as a key check per character of output reads it: without a time source one call
// into the kernel's shared page (ReadKernelClock).
class TimeSource;
extern TimeSource* InstalledSource;  // set only through SetTimeSource
CoarseClocks ReadSourceClocks();
inline CoarseClocks ReadCoarseClocks() {
  if (InstalledSource != nullptr) [[unlikely]]
    return ReadSourceClocks();
  timespec steady{};
  ReadKernelClock(CLOCK_MONOTONIC_COARSE, &steady);
  return {steady.tv_sec, steady.tv_nsec};
}

// The tick count that a time of day (milliseconds since midnight) shows.
constexpr std::uint32_t TicksAtMs(std::int64_t ms_since_midnight) {
  return static_cast<std::uint32_t>(ms_since_midnight * kTicksPerDay / kMsPerDay);
}
// Milliseconds since midnight at which the tick count reaches ticks.
constexpr std::int64_t MsAtTicks(std::uint32_t ticks) {
  return (static_cast<std::int64_t>(ticks) * kMsPerDay + kTicksPerDay - 1) / kTicksPerDay;
}
// Milliseconds from now until the tick count next changes (at least 1).
int MsToNextTick();

// Where the time comes from when it is not the system's clock. A source that is installed
// also takes over the waits (platform/wait.h): instead of blocking, they let its time pass.
class TimeSource {
 public:
  virtual ~TimeSource() = default;
  virtual DosDate Date() const = 0;
  virtual std::int64_t MsSinceMidnight() const = 0;
  virtual std::int64_t SteadyMs() const = 0;
  // A wait of ms milliseconds: the source's time moves on by that much.
  virtual void Pass(std::int64_t ms) = 0;
};
// nullptr: the system clock again.
void SetTimeSource(TimeSource* source);
// The real clock again.
void ResetClock();
inline TimeSource* InstalledTimeSource() { return InstalledSource; }
