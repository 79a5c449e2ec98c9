#include "doorkit/terminal/door_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "doorkit/console/default_hooks.h"
#include "doorkit/console/status_line.h"
#include "doorkit/door.h"
#include "doorkit/terminal/key_queues.h"
#include "platform/keyboard.h"
#include "platform/screen.h"
#include "support/kit_session_fixture.h"
#include "testing/test_clock.h"
#include "testing/scripted_keys.h"

namespace {

using namespace kit_test;
using namespace std::string_literals;

class DoorInputTest : public KitSessionTest {};

// Every key that waits, as DoorReadKey gives them.
std::string ReadAll() {
  std::string keys;
  while (DoorKeyPressed()) keys += static_cast<char>(DoorReadKey());
  return keys;
}

TEST_F(DoorInputTest, TheCallersKeysBecomePcKeys) {
  struct Case {
    std::string received;
    std::string keys;
  };
  const Case cases[] = {
      {"\x1b[A", "\0\x48"s},  {"\x1b[B", "\0\x50"s},  {"\x1b[C", "\0\x4d"s},
      {"\x1b[D", "\0\x4b"s},  {"\x1b[H", "\0\x47"s},  {"\x1b[K", "\0\x4f"s},
      {"\x1b[Z", "\x1b[Z"},   {"\x1bx", "\x1bx"},     {"\x01", "\0s"s},
      {"\x03", "\0Q"s},       {"\x06", "\0t"s},       {"\x07", "\0S"s},
      {"\x12", "\0I"s},       {"\x16", "\0R"s},       {"\x7f", "\0S"s},
      {"\0\x3b"s, "\0\x3b"s}, {"\0"s, ""},            {"a\r", "a\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.received);
    ResetKeyQueues();
    LoopbackReceive(c.received);
    EXPECT_EQ(ReadAll(), c.keys);
  }
}

TEST_F(DoorInputTest, ALoneEscapeComesAfterAHundredMilliseconds) {
  LoopbackReceive("\x1b");
  const std::int64_t before = SteadyMs();
  EXPECT_EQ(DoorReadKey(), 0x1b);
  EXPECT_GE(SteadyMs() - before, kEscWaitMs);
  EXPECT_LT(SteadyMs() - before, kEscWaitMs + 55);
}

// A terminal that sends ESC "[" and stops must not hold the door.
TEST_F(DoorInputTest, EscapeBracketAloneGoesOnAfterOneSecond) {
  LoopbackReceive("\x1b[");
  const std::int64_t before = SteadyMs();
  EXPECT_EQ(ReadAll(), "\x1b[");
  EXPECT_GE(SteadyMs() - before, kCsiWaitMs);
  EXPECT_LT(SteadyMs() - before, kCsiWaitMs + 55);
}

TEST_F(DoorInputTest, EscapeBracketWaitEndsWithTheCarrier) {
  LoopbackReceive("\x1b[");
  LoopbackCarrierChange(false);
  const std::int64_t before = SteadyMs();
  EXPECT_EQ(PollTicks(1), 0);  // the next poll finds the carrier gone and ends the session
  EXPECT_LT(SteadyMs() - before, 2 * 55);
  EXPECT_EQ(RemoteKeys, "\x1b[");
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
}

TEST_F(DoorInputTest, LocalKeysComeFirstButARemotePairStaysTogether) {
  PushLocalKeys("L");
  LoopbackReceive("R");
  EXPECT_EQ(DoorReadKey(), 'L');
  EXPECT_TRUE(LastKeyLocal);
  EXPECT_EQ(DoorReadKey(), 'R');
  EXPECT_FALSE(LastKeyLocal);

  LoopbackReceive("\x1b[A");
  EXPECT_EQ(DoorReadKey(), 0);
  PushLocalKeys("L");
  EXPECT_EQ(DoorReadKey(), 72);  // the scan code of the caller's key, though a local key waits
  EXPECT_FALSE(LastKeyLocal);
  EXPECT_EQ(DoorReadKey(), 'L');
}

TEST_F(DoorInputTest, AFullQueueLeavesKeysWhereTheyAre) {
  RemoteKeys = Text(std::string(kKeyQueueRoom, 'q'));
  LocalKeys = Text(std::string(kKeyQueueRoom, 'q'));
  LoopbackReceive("r");
  PushLocalKeys("l");
  DoorKeyPressed();
  EXPECT_EQ(RemoteKeys.size(), kKeyQueueRoom);
  EXPECT_EQ(LocalKeys.size(), kKeyQueueRoom);
  EXPECT_TRUE(RemoteCharReady());
  EXPECT_TRUE(LocalKeyPressed());
}

// ---- Local keys: status pages and hot keys -------------------------------------------------

int g_hot_key_runs = 0;
bool g_sysop_keys_during_action = true;
Text g_abort_keys_during_action;
void CountingAction() {
  ++g_hot_key_runs;
  g_sysop_keys_during_action = Session().SysopKeysOn;
  g_abort_keys_during_action = AbortKeys;
}

TEST_F(DoorInputTest, FunctionKeysChooseStatusPagesAndNeverReachTheDoor) {
  for (int scan = 59; scan <= 68; ++scan) {
    SCOPED_TRACE(scan);
    PushLocalKeys("\0"s + static_cast<char>(scan));
    EXPECT_FALSE(DoorKeyPressed());
    EXPECT_EQ(Session().ExitInfoRecord.StatusPage(), scan - 58);
  }
}

TEST_F(DoorInputTest, F8AndF9RunTheirSlotThenChooseTheirPage) {
  g_hot_key_runs = 0;
  Session().HotKeyTable[66] = CountingAction;
  Session().HotKeyTable[63] = CountingAction;  // F5 never looks at the table
  PushLocalKeys("\0\x42\0\x3f"s);
  EXPECT_FALSE(DoorKeyPressed());
  EXPECT_EQ(g_hot_key_runs, 1);
  EXPECT_EQ(Session().ExitInfoRecord.StatusPage(), 8);
  EXPECT_FALSE(DoorKeyPressed());
  EXPECT_EQ(g_hot_key_runs, 1);
  EXPECT_EQ(Session().ExitInfoRecord.StatusPage(), 5);
}

TEST_F(DoorInputTest, AHotKeyRunsWithSysopKeysOffAndNoAbortKeys) {
  g_hot_key_runs = 0;
  Session().HotKeyTable[46] = CountingAction;
  AbortKeys = "Ss";
  PushLocalKeys("\0\x2e"s);
  EXPECT_FALSE(DoorKeyPressed());
  EXPECT_EQ(g_hot_key_runs, 1);
  EXPECT_FALSE(g_sysop_keys_during_action);
  EXPECT_TRUE(g_abort_keys_during_action.empty());
  EXPECT_TRUE(Session().SysopKeysOn);
  EXPECT_EQ(AbortKeys, "Ss");
}

TEST_F(DoorInputTest, KeysWithoutAnActionReachTheDoorWhole) {
  g_hot_key_runs = 0;
  Session().HotKeyTable[46] = CountingAction;
  Session().SysopKeysOn = false;  // inside another action: Alt-C is an ordinary key
  PushLocalKeys("\0\x2e"s "\0\x97"s "\0\x48"s);
  Session().HotKeyTable[72] = nullptr;
  EXPECT_EQ(ReadAll(), "\0\x2e\0\x97\0\x48"s);  // 97h: beyond the table, no action
  EXPECT_EQ(g_hot_key_runs, 0);
}

TEST_F(DoorInputTest, AltHHangsUpAndTheNextPollEndsTheSession) {
  PushLocalKeys("\0\x23"s);
  EXPECT_FALSE(DoorKeyPressed());
  EXPECT_FALSE(LoopbackDtr());
  EXPECT_TRUE(LocalKeys.empty());
  LoopbackSetCarrier(false);  // the modem hangs up on DTR
  EXPECT_EQ(PollTicks(0), 0);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
}

TEST_F(DoorInputTest, AltHInALocalSessionEndsAtOnce) {
  Session().LocalSession = true;
  PushLocalKeys("\0\x23"s);
  EXPECT_EQ(PollTicks(0), 0);
  EXPECT_TRUE(LoopbackDtr());
  EXPECT_TRUE(LogLines().empty());
}

// ---- Waiting ----------------------------------------------------------------------------

TEST_F(DoorInputTest, DelaysAreWholeTicks) {
  struct Case {
    unsigned ms;
    std::uint32_t ticks;
  };
  for (const Case c : {Case{1000, 18}, Case{20, 0}, Case{30, 1}, Case{0, 0}}) {
    SCOPED_TRACE(c.ms);
    const std::uint32_t before = BiosTicks();
    DoorDelay(c.ms);
    EXPECT_EQ(BiosTicks() - before, c.ticks);
  }
}

TEST_F(DoorInputTest, ADelayAcrossMidnightLastsAsLong) {
  UseTestClock(2026, 12, 22, 23, 59, 59, 50);
  DoorKeyPressed();
  const std::int64_t before = SteadyMs();
  DoorDelay(1000);
  EXPECT_LT(BiosTicks(), 100u);  // the count went back to 0 on the way
  EXPECT_GE(SteadyMs() - before, 17 * 55);
  EXPECT_LE(SteadyMs() - before, 19 * 55);
}

TEST_F(DoorInputTest, KeysTypedDuringADelayStayQueued) {
  LoopbackReceive("ab");
  PushLocalKeys("c");
  DoorDelay(200);
  EXPECT_EQ(ReadAll(), "cab");
}

TEST_F(DoorInputTest, WaitForKeyInSkipsOtherKeysAndExtendedOnes) {
  LoopbackReceive("x\x1b[Ay\r");
  EXPECT_EQ(WaitForKeyIn("\rA"), '\r');
  EXPECT_TRUE(RemoteKeys.empty());
}

TEST_F(DoorInputTest, FlushKeysEmptiesBothQueues) {
  LoopbackReceive("abc");
  PushLocalKeys("de");
  FlushKeys();
  EXPECT_FALSE(DoorKeyPressed());
}

// ---- Inactivity -------------------------------------------------------------------------

std::vector<int> g_asked;
bool RecordingHook(std::uint16_t minutes) {
  g_asked.push_back(minutes);
  return minutes == 4;
}

TEST_F(DoorInputTest, TheHookIsAskedEachIdleMinuteAndDisconnectsAtFour) {
  g_asked.clear();
  Session().InactivityHook = RecordingHook;
  EXPECT_EQ(PollTicks(10 * 1092), 0);
  EXPECT_EQ(g_asked, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Keyboard inactivity timeout. User disconnected."});
  EXPECT_FALSE(LoopbackDtr());
}

TEST_F(DoorInputTest, AKeyStartsTheIdleMinutesAgain) {
  g_asked.clear();
  Session().InactivityHook = RecordingHook;
  EXPECT_EQ(PollTicks(1092 * 5 / 2), -1);
  EXPECT_EQ(g_asked, (std::vector<int>{1, 2}));
  LoopbackReceive("k");
  EXPECT_EQ(DoorReadKey(), 'k');
  EXPECT_EQ(PollTicks(1092 * 3 / 2), -1);
  EXPECT_EQ(g_asked, (std::vector<int>{1, 2, 1}));
}

TEST_F(DoorInputTest, TheDefaultHookWarnsAtThreeAndSaysGoodbyeAtFour) {
  InstallDefaultHooks();
  EXPECT_EQ(PollTicks(10 * 1092), 0);
  EXPECT_EQ(SentToCaller(),
            "You are about to be disconnected for inactivity!\a\r\n"
            "* User Inactivity Timeout, Disconnecting *\a\r\n");
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Keyboard inactivity timeout. User disconnected."});
}

// Two key checks in one moment (the clock standing still, no wait between them): the second
// answers from the first unless something it looks at changed in between.
TEST_F(DoorInputTest, WhatComesBetweenTwoChecksInOneMomentIsSeenByTheSecond) {
  struct Case {
    const char* what;
    void (*change)();
    std::string keys;
  };
  const Case cases[] = {
      {"a key the sysop's keyboard queued", [] { QueueLocalKeys("s"); }, "s"},
      {"a byte the caller sent", [] { LoopbackReceive("c"); }, "c"},
      {"a key put back into the door's queue", [] { RemoteKeys.push_back('q'); }, "q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(DoorKeyPressed());
    EXPECT_FALSE(DoorKeyPressed());
    c.change();
    EXPECT_EQ(ReadAll(), c.keys);
  }
}

TEST_F(DoorInputTest, ACarrierLostBetweenTwoChecksInOneMomentEndsTheSessionAtTheSecond) {
  const int code = RunProgramFlow(+[] {
    DoorKeyPressed();
    DoorKeyPressed();
    LoopbackSetCarrier(false);
    DoorKeyPressed();
    Halt(-1);
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
}

TEST_F(DoorInputTest, TheTimeLeftChangedBetweenTwoChecksInOneMomentIsShownAtTheSecond) {
  InstallDefaultHooks();
  Session().ExitInfoRecord.SetStatusPage(10);
  DoorStatusPage(1);
  DoorKeyPressed();
  Session().ExitInfoRecord.SetTimeLeft(9);
  DoorKeyPressed();
  std::string minutes;
  for (int col = 22; col < 29; ++col) minutes += static_cast<char>(CellChar(col, 24));
  EXPECT_EQ(minutes, "9 mins ");
}

// 12:00:00 is tick 786520; the minute's 1092nd tick comes 59.979 s later.
TEST_F(DoorInputTest, TheMinuteIsCountedAtTheFirstCheckAfterItsTick) {
  DoorKeyPressed();  // the first check counts nothing
  AdvanceTestClock(59'978);
  DoorKeyPressed();
  DoorKeyPressed();
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 60);
  AdvanceTestClock(1);
  DoorKeyPressed();
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 59);
}

}  // namespace
