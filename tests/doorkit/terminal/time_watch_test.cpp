/*
 * Drives the door's time watch with a test clock. DoorTimeWatch turns the clock's progress since
 * the last poll into minute and idle ticks; a full minute lowers TimeLeft, raises MinutesUsed and
 * calls TimeLeftHook, and the program ends when no time is left or the carrier is gone. PollTicks
 * gives -1 while the session goes on and 0 once it has ended.
 */
#include "doorkit/terminal/time_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/console/default_hooks.h"
#include "doorkit/console/hot_keys.h"
#include "doorkit/door.h"
#include "support/kit_session_fixture.h"
#include "testing/test_clock.h"
#include "testing/scripted_keys.h"

namespace {

using namespace kit_test;
using namespace std::string_literals;

class TimeWatchTest : public KitSessionTest {
 protected:
  ExitInfoImage& Record() { return Session().ExitInfoRecord; }
};

// The first poll only takes the starting point, so the ten minutes before it cost nothing. A tick
// is about 55 ms, so 550 ms make 10.
TEST_F(TimeWatchTest, TheFirstPollCountsNothing) {
  AdvanceTestClock(10 * 60 * 1000);
  DoorTimeWatch();
  EXPECT_EQ(MinuteTicks, 0);
  EXPECT_EQ(IdleTicks, 0);
  AdvanceTestClock(550);
  DoorTimeWatch();
  EXPECT_EQ(MinuteTicks, 10);
  EXPECT_EQ(IdleTicks, 10);
}

// The poll after midnight sees a smaller count than the one it remembers. It adds nothing but
// takes the new count as its start, which is why the next 550 ms give 10 ticks again.
TEST_F(TimeWatchTest, ATickCountGoingDownCountsNothing) {
  UseTestClock(2026, 12, 22, 23, 59, 58);
  DoorTimeWatch();
  AdvanceTestClock(1000);
  DoorTimeWatch();
  const std::uint16_t before_midnight = MinuteTicks;
  AdvanceTestClock(2000);  // past midnight: the count starts again at 0
  DoorTimeWatch();
  EXPECT_EQ(MinuteTicks, before_midnight);
  AdvanceTestClock(550);
  DoorTimeWatch();
  EXPECT_EQ(MinuteTicks, before_midnight + 10);
}

TEST_F(TimeWatchTest, FrozenTimeKeepsTheMinutesButIdleTimeCounts) {
  Session().TimeFrozen = true;
  EXPECT_EQ(PollTicks(5 * 1092), -1);
  EXPECT_EQ(Record().TimeLeft(), 60);
  EXPECT_GE(IdleTicks, 5 * 1092);  // no inactivity hook installed
  Session().TimeFrozen = false;
  // One more minute costs exactly one, so the frozen ticks were not saved up.
  EXPECT_EQ(PollTicks(1092), -1);
  EXPECT_EQ(Record().TimeLeft(), 59);
  EXPECT_EQ(Record().MinutesUsed(), 1);
}

TEST_F(TimeWatchTest, WarningsAtThreeTwoAndOneThenTheEndAtZero) {
  InstallDefaultHooks();
  Session().IdleCountingOn = false;  // the caller is not idle, only out of time
  Record().SetTimeLeft(4);
  // Ten minutes are offered, but the run stops after four, as MinutesUsed shows.
  EXPECT_EQ(PollTicks(10 * 1092), 0);
  EXPECT_EQ(SentToCaller(),
            "WARNING -- Time remaining: 3 minutes!\a\r\n"
            "WARNING -- Time remaining: 2 minutes!\a\r\n"
            "WARNING -- Time remaining: 1 minutes!\a\r\n"
            "Sorry, daily time limit exceeded -- call back tomorrow.\r\n");
  EXPECT_EQ(Record().TimeLeft(), 0);
  EXPECT_EQ(Record().MinutesUsed(), 4);
  EXPECT_TRUE(LogLines().empty());  // running out of time is no abnormal end
}

// Outlives the single test, so each test that uses it clears it first.
std::vector<int> g_time_left_seen;
void RecordTimeLeft(std::uint16_t minutes) { g_time_left_seen.push_back(minutes); }

TEST_F(TimeWatchTest, AdjustingTimeRunsTheWatchEachMinute) {
  g_time_left_seen.clear();
  Session().TimeLeftHook = RecordTimeLeft;
  Record().SetTimeLeft(10);
  DoorAdjustTime(3);
  EXPECT_EQ(Record().TimeLeft(), 13);
  EXPECT_EQ(Record().MinutesUsed(), -3);
  DoorAdjustTime(-5);
  EXPECT_EQ(Record().TimeLeft(), 8);
  EXPECT_EQ(Record().MinutesUsed(), 2);
  EXPECT_TRUE(g_time_left_seen.empty());  // no minute was used up on the clock
}

// The last minute takes the unsigned count from 0 to 65535, yet the program still ends with 0.
// Halt(-1) is reached only if the watch lets the door go on.
TEST_F(TimeWatchTest, ACallerBelowZeroEndsToo) {
  Record().SetTimeLeft(0);  // a door that took more than there was
  MinuteTicks = kTicksPerMinute;
  EXPECT_EQ(RunProgramFlow(+[] { DoorTimeWatch(); Halt(-1); }), 0);
  EXPECT_EQ(Record().TimeLeft(), 65535);
}

TEST_F(TimeWatchTest, TheDownArrowCountsAWholeMinuteAtOnce) {
  g_time_left_seen.clear();
  Session().TimeLeftHook = RecordTimeLeft;
  Record().SetTimeLeft(5);
  DoorTimeWatch();
  AdvanceTestClock(30'000);  // half a minute gone: dropped
  // An arrow arrives as a zero byte and a scan code; the s suffix keeps that zero in the string.
  // The watch uses the key up itself, so DoorKeyPressed reports none.
  PushLocalKeys("\0\x50"s);
  EXPECT_FALSE(DoorKeyPressed());
  EXPECT_EQ(Record().TimeLeft(), 4);
  EXPECT_EQ(g_time_left_seen, std::vector<int>{4});
  EXPECT_EQ(MinuteTicks, 0);
  EXPECT_EQ(Record().StatusPage(), 1);

  Record().SetTimeLeft(1);
  PushLocalKeys("\0\x50"s);
  EXPECT_EQ(PollTicks(0), 0);  // 0 minutes: the end at once
}

TEST_F(TimeWatchTest, TheUpArrowGivesAMinute) {
  Record().SetTimeLeft(5);
  Record().SetStatusPage(3);
  PushLocalKeys("\0\x48"s);
  EXPECT_FALSE(DoorKeyPressed());
  EXPECT_EQ(Record().TimeLeft(), 6);
  EXPECT_EQ(Record().MinutesUsed(), -1);
  EXPECT_EQ(Record().StatusPage(), 1);
}

TEST_F(TimeWatchTest, CarrierLossIsLoggedAndEndsTheSession) {
  LoopbackSetCarrier(false);
  EXPECT_EQ(PollTicks(5), 0);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
  EXPECT_EQ(SentToCaller(), "");

  // The carrier is still off, so only the flag makes the difference.
  Session().LocalSession = true;  // a local session has no carrier to lose
  EXPECT_EQ(PollTicks(5), -1);
}

}  // namespace
