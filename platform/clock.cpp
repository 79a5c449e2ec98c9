#include "platform/clock.h"
#include "platform/kernel_clock.h"

#include <ctime>

TimeSource* InstalledSource = nullptr;

namespace {

struct LocalNow {
  DosDate date;
  std::int64_t ms;  // since local midnight
};

// The local date and the time of its second change only from one second to the next: the
// conversion, which costs more than the rest of a tick read, is made once a second.
LocalNow LocalAt(const timespec& ts) {
  struct Second {
    time_t second = -1;
    DosDate date{};
    std::int64_t ms = 0;  // since midnight, at the start of the second
  };
  static thread_local Second converted;
  if (ts.tv_sec != converted.second) {
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    converted.second = ts.tv_sec;
    converted.date = DosDate{static_cast<std::uint16_t>(local.tm_year + 1900), static_cast<std::uint8_t>(local.tm_mon + 1),
                             static_cast<std::uint8_t>(local.tm_mday), static_cast<std::uint8_t>(local.tm_wday)};
    converted.ms = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000;
  }
  return {converted.date, converted.ms + ts.tv_nsec / 1'000'000};
}

[[gnu::hot]] LocalNow Now(clockid_t clock = CLOCK_REALTIME) {
  if (InstalledSource != nullptr) return {InstalledSource->Date(), InstalledSource->MsSinceMidnight()};
  timespec ts{};
  ReadKernelClock(clock, &ts);
  return LocalAt(ts);
}

}  // namespace

std::uint32_t BiosTicks() { return TicksAtMs(Now().ms); }

// The kernel's coarse clock: a quarter of the cost of the precise one, and a few
// milliseconds behind it at most.
std::uint32_t CoarseBiosTicks() { return TicksAtMs(Now(CLOCK_REALTIME_COARSE).ms); }

DosDate GetDate() { return Now().date; }

DosTime GetTime() {
  const std::int64_t ms = Now().ms;
  return DosTime{static_cast<std::uint8_t>(ms / 3'600'000),
                 static_cast<std::uint8_t>(ms / 60'000 % 60),
                 static_cast<std::uint8_t>(ms / 1000 % 60),
                 static_cast<std::uint8_t>(ms / 10 % 100)};
}

std::int64_t SteadyMs() {
  if (InstalledSource != nullptr) return InstalledSource->SteadyMs();
  timespec ts{};
  ReadKernelClock(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1'000'000;
}

CoarseClocks ReadSourceClocks() { return {InstalledSource->SteadyMs(), InstalledSource->MsSinceMidnight()}; }

int MsToNextTick() {
  const std::int64_t now = Now().ms;
  const std::uint32_t next = TicksAtMs(now) + 1;
  const std::int64_t at = next >= kTicksPerDay ? kMsPerDay : MsAtTicks(next);
  const std::int64_t wait = at - now;
  return wait < 1 ? 1 : static_cast<int>(wait);
}

void SetTimeSource(TimeSource* source) { InstalledSource = source; }

void ResetClock() { InstalledSource = nullptr; }
