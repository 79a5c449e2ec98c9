/*
 * Gives tests a clock that moves only when told to. UseTestClock sets the date and time and
 * installs g_test as the time source; after that, waits and AdvanceTestClock move it on through
 * Pass.
 */
#include "testing/test_clock.h"

#include "platform/clock.h"

namespace {

// Days from 1970-01-01 for a civil date, and back (Howard Hinnant's algorithms).
std::int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the year's end.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, era is 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives
  // day 0.
  return static_cast<std::int64_t>(era) * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

DosDate CivilFromDays(std::int64_t z) {
  // Adding 11 keeps the sum positive for days before 1970, where % gives a negative result: day -1
  // gives (-1 + 11) % 7 = 3, a Wednesday.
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

class TestClock final : public TimeSource {
 public:
  std::int64_t days = 0;  // since 1970-01-01 (civil)
  std::int64_t ms = 0;    // since midnight
  std::int64_t steady_ms = 0;

  DosDate Date() const override { return CivilFromDays(days); }
  std::int64_t MsSinceMidnight() const override { return ms; }
  std::int64_t SteadyMs() const override { return steady_ms; }
  void Pass(std::int64_t passed_ms) override {
    steady_ms += passed_ms;
    ms += passed_ms;
    // Whole days carry into the date: 1000 ms passed at 23:59:59.500 moves to the next day at 500
    // ms.
    days += ms / kMsPerDay;
    ms %= kMsPerDay;
  }
};

TestClock g_test;

}  // namespace

void UseTestClock(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  g_test.days = DaysFromCivil(year, month, day);
  g_test.ms = ((hour * 60LL + minute) * 60 + second) * 1000 + hundredths * 10;
  g_test.steady_ms = 1'000'000;
  SetTimeSource(&g_test);
}

void AdvanceTestClock(std::int64_t ms) { g_test.Pass(ms); }

bool TestClockActive() { return InstalledTimeSource() == &g_test; }

void UseRealClock() {
  // A time source other than the test clock stays installed.
  if (TestClockActive()) SetTimeSource(nullptr);
}

// Only the values go back to zero; an installed test clock stays installed and then reads midnight
// on 1970-01-01.
void ResetTestClock() { g_test = TestClock{}; }
