/*
 * Checks when the sysop can be paged, which the hours in the board's configuration and the setting
 * stored in PAGESTAT.RA decide together. The tests put hours into the session's configuration
 * record and, where needed, a file into the current directory, then ask PagingIsOn() or
 * ReadPagingStatus(). Setting 1, also the answer for a missing or unreadable number, leaves the
 * decision to the hours of the current weekday, while 3 turns paging on outside them. Day and time
 * come from the test clock, so hours count only when stored for the day it shows.
 */
#include "doorkit/console/paging_status.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/clock.h"
#include "testing/test_clock.h"
#include "support/kit_session_fixture.h"

namespace {

using namespace kit_test;

constexpr std::size_t kTuesday = 2;  // 22 December 2026

class PagingStatusTest : public KitSessionTest {
 protected:
  static void Store(const std::string& bytes) {
    std::ofstream("PAGESTAT.RA", std::ios::binary) << bytes;
  }
  static std::string Stored() {
    std::ifstream in("PAGESTAT.RA", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

struct HoursCase {
  const char* start;
  const char* end;
  int hour, minute;
  bool on;
};

TEST_F(PagingStatusTest, PagingHoursCompareAsTexts) {
  const HoursCase cases[] = {
      {"08:00", "22:00", 8, 0, false},  {"08:00", "22:00", 8, 1, true},
      {"08:00", "22:00", 21, 59, true}, {"08:00", "22:00", 22, 0, false},
      {"22:00", "06:00", 23, 0, true},  {"22:00", "06:00", 5, 0, true},
      {"22:00", "06:00", 12, 0, false}, {"22:00", "06:00", 22, 0, false},
      {"00:00", "00:00", 0, 0, false},  {"00:00", "00:00", 0, 1, true},
      {"00:00", "00:00", 13, 30, true},
  };
  // Both limits are exclusive and seconds play no part: at 08:00:30 the text "08:00" is not yet
  // past the start. When the end is not later than the start, being past the start or before the
  // end is enough, so 22:00-06:00 is on at 05:00 and 00:00-00:00 is on from 00:01.
  for (const HoursCase& c : cases) {
    SCOPED_TRACE(std::string(c.start) + "-" + c.end + " at " + std::to_string(c.hour) + ":" +
                 std::to_string(c.minute));
    Session().BbsConfigRecord.SetPageStartTimes(kTuesday, c.start);
    Session().BbsConfigRecord.SetPageEndTimes(kTuesday, c.end);
    UseTestClock(2026, 12, 22, c.hour, c.minute, 30);
    EXPECT_EQ(PagingIsOn(), c.on);
  }
}

TEST_F(PagingStatusTest, OnlyTodaysHoursCount) {
  Session().BbsConfigRecord.SetPageStartTimes(kTuesday + 1, "00:00");
  Session().BbsConfigRecord.SetPageEndTimes(kTuesday + 1, "23:59");
  Session().BbsConfigRecord.SetPageStartTimes(kTuesday, "13:00");
  Session().BbsConfigRecord.SetPageEndTimes(kTuesday, "14:00");
  EXPECT_FALSE(PagingIsOn());  // 12:00 on Tuesday
}

TEST_F(PagingStatusTest, HourTextsWithTooLongALengthAreCutToFive) {
  Session().BbsConfigRecord.SetPageStartTimes(kTuesday, "08:00");
  Session().BbsConfigRecord.SetPageEndTimes(kTuesday, "22:00");
  // The entries lie six bytes apart, a length byte and five characters, so Tuesday's start has its
  // length at 595 + 12 = 607. Only that byte changes here; the five characters stay valid.
  Session().BbsConfigRecord.SetU8(595 + 6 * kTuesday, 200);
  Session().BbsConfigRecord.SetU8(637 + 6 * kTuesday, 255);
  EXPECT_TRUE(PagingIsOn());
}

struct StoredCase {
  const char* name;
  std::string file;  // "-": none
  std::uint8_t status;
  bool on;  // outside the paging hours
};

TEST_F(PagingStatusTest, TheStoredSettingAndWhatItMeans) {
  // The test runs at noon, outside these hours, so status 1 has to come out as off and only a
  // stored 3 can give on.
  Session().BbsConfigRecord.SetPageStartTimes(kTuesday, "20:00");
  Session().BbsConfigRecord.SetPageEndTimes(kTuesday, "22:00");
  const StoredCase cases[] = {
      {"no file", "-", 1, false},
      {"empty", "", 1, false},
      {"paging hours", "1\r\n", 1, false},
      {"off", "2\r\n", 2, false},
      {"on", "3\r\n", 3, true},
      {"on, without line end, with blanks", " 3 ", 3, true},
      {"only the first line counts", "3\r\n2\r\n", 3, true},
      {"a line end written on Linux", "2\n", 2, false},
      {"only the first of LF lines counts", "3\n2\n", 3, true},
      {"letters", "abc\r\n", 1, false},
      {"zero shows off", "0\r\n", 0, false},
      {"999 keeps its low byte and shows off", "999\r\n", 231, false},
      {"300 digits are no number", std::string(300, '3') + "\r\n", 1, false},
  };
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove("PAGESTAT.RA");
    if (c.file != "-") Store(c.file);
    // The number is reduced to one byte: 999 - 3 * 256 = 231. Neither 0 nor 231 is a known
    // setting, and both count as off.
    EXPECT_EQ(ReadPagingStatus(), c.status);
    EXPECT_EQ(PagingIsOn(), c.on);
  }
}

TEST_F(PagingStatusTest, WritingStoresOneLine) {
  Store("3\r\nold second line\r\n");
  WritePagingStatus(2);
  EXPECT_EQ(Stored(), "2\r\n");
  EXPECT_EQ(ReadPagingStatus(), 2);
}

TEST_F(PagingStatusTest, WritingIntoAMissingDirectoryIsARunTimeError) {
  Session().BbsDir = "NOWHERE\\";
  const int code = RunProgramFlow(+[] {
    // If this call returned, Halt(-1) would follow, so the expected code 3 also shows that the
    // error ended the program inside it.
    WritePagingStatus(2);
    Halt(-1);
  });
  EXPECT_TRUE(ErrorAddrSet);
  EXPECT_EQ(code, 3);  // path not found
}

}  // namespace
