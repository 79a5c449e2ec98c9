#include "platform/clock.h"

#include <ctime>

#include "platform/wait.h"

namespace {

struct TestClock {
  bool active = false;
  std::int64_t days = 0;  // days since 1970-01-01 (civil)
  std::int64_t ms = 0;    // since midnight
  std::int64_t steady_ms = 0;
} g_test;

// Days from 1970-01-01 for a civil date, and back (Howard Hinnant's algorithms).
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

DosDate CivilFromDays(std::int64_t z) {
  const std::int64_t weekday = ((z % 7) + 11) % 7;  // 1970-01-01 was a Thursday (4)
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return DosDate{static_cast<std::uint16_t>(y + (m <= 2)), static_cast<std::uint8_t>(m),
                 static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(weekday)};
}

struct LocalNow {
  DosDate date;
  std::int64_t ms;  // since local midnight
};

LocalNow Now() {
  if (g_test.active) return {CivilFromDays(g_test.days), g_test.ms};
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
  if (g_test.active) return g_test.steady_ms;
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

void Delay(unsigned delay_ms) {
  SleepMs(static_cast<int>(delay_ms));
}

void UseTestClock(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  g_test.active = true;
  g_test.days = DaysFromCivil(year, month, day);
  g_test.ms = ((hour * 60LL + minute) * 60 + second) * 1000 + hundredths * 10;
  g_test.steady_ms = 1'000'000;
}

void AdvanceTestClock(std::int64_t ms) {
  g_test.steady_ms += ms;
  g_test.ms += ms;
  g_test.days += g_test.ms / kMsPerDay;
  g_test.ms %= kMsPerDay;
}

bool TestClockActive() { return g_test.active; }
void UseRealClock() { g_test.active = false; }
