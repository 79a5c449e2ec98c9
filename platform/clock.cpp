#include "platform/clock.h"

#include <ctime>

namespace {

TimeSource* g_source = nullptr;

struct LocalNow {
  DosDate date;
  std::int64_t ms;  // since local midnight
};

LocalNow Now() {
  if (g_source != nullptr) return {g_source->Date(), g_source->MsSinceMidnight()};
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The local date and time change only from one second to the next: the conversion, which
  // costs more than the rest of a tick read, is made once a second.
  static thread_local time_t converted_second = -1;
  static thread_local tm local{};
  if (ts.tv_sec != converted_second) {
    localtime_r(&ts.tv_sec, &local);
    converted_second = ts.tv_sec;
  }
  const DosDate date{static_cast<std::uint16_t>(local.tm_year + 1900),
                     static_cast<std::uint8_t>(local.tm_mon + 1),
                     static_cast<std::uint8_t>(local.tm_mday),
                     static_cast<std::uint8_t>(local.tm_wday)};
  const std::int64_t ms = ((local.tm_hour * 60LL + local.tm_min) * 60 + local.tm_sec) * 1000 +
                          ts.tv_nsec / 1'000'000;
  return {date, ms};
}

}  // namespace

std::uint32_t BiosTicks() { return TicksAtMs(Now().ms); }

DosDate GetDate() { return Now().date; }

DosTime GetTime() {
  const std::int64_t ms = Now().ms;
  return DosTime{static_cast<std::uint8_t>(ms / 3'600'000),
                 static_cast<std::uint8_t>(ms / 60'000 % 60),
                 static_cast<std::uint8_t>(ms / 1000 % 60),
                 static_cast<std::uint8_t>(ms / 10 % 100)};
}

std::int64_t SteadyMs() {
  if (g_source != nullptr) return g_source->SteadyMs();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1'000'000;
}

int MsToNextTick() {
  const std::int64_t now = Now().ms;
  const std::uint32_t next = BiosTicks() + 1;
  const std::int64_t at = next >= kTicksPerDay ? kMsPerDay : MsAtTicks(next);
  const std::int64_t wait = at - now;
  return wait < 1 ? 1 : static_cast<int>(wait);
}

void SetTimeSource(TimeSource* source) { g_source = source; }
TimeSource* InstalledTimeSource() { return g_source; }
