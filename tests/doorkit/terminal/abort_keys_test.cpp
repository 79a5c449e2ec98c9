/*
 * Types keys into the caller's or the sysop's queue around a write and checks three things: which
 * bytes still reach the caller, which keys are left, and whether an abort counts as pending. A
 * write looks for a key after a byte has gone out, so an abort cuts the text behind that byte.
 * From then on output is suppressed until WaitAbortKey has read the key and emptied AbortKeys. The
 * queues and AbortKeys are shared state, so the table tests reset them before a case.
 */
#include "doorkit/terminal/abort_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/door.h"
#include "support/text_device_fixture.h"
#include "testing/scripted_keys.h"

namespace {

using namespace device_test;

class AbortKeysTest : public DeviceTest {};

// Takes the waiting keys out by reading them, so a test must call it last, after its other checks
// on the queue.
std::string Drain() {
  std::string keys;
  while (DoorKeyPressed()) keys += static_cast<char>(DoorReadKey());
  return keys;
}

TEST_F(AbortKeysTest, TheCallersAbortKeyStopsTheWriteAndAllLaterOutput) {
  SetAbortKeys("Ss");
  DoorWrite("abc");
  RemoteKeys = "S";  // the caller presses S during the long write
  // "abc" went out with no key waiting. Here d is sent, then the S is seen, and the rest of this
  // write, the next line and the colour code are all swallowed.
  DoorWrite("defghij" + std::string(300, 'k'));
  DoorWriteLn("later");
  DoorWrite("`f14:");
  EXPECT_EQ(SentToCaller(), "abcd");  // the byte being written when the key came still goes
  EXPECT_EQ(ScreenRow(1), "abcd");
  EXPECT_EQ(TextAttr, 7);  // a suppressed code does nothing either

  EXPECT_TRUE(AbortPending());
  // Reading the key ends the abort: the abort keys are emptied, the output still held for the line
  // has been purged once, and the next write goes out again.
  EXPECT_EQ(WaitAbortKey(), 'S');
  EXPECT_FALSE(LastKeyLocal);
  EXPECT_EQ(LoopbackCallCount(kFossilPurgeOutput), 1u);
  EXPECT_TRUE(AbortKeys.empty());
  EXPECT_FALSE(DoorKeyPressed());
  DoorWrite("again");
  EXPECT_EQ(SentToCaller(), "abcdagain");
}

TEST_F(AbortKeysTest, TheSysopsAbortKeyIsReadNextFromTheLocalQueue) {
  SetAbortKeys("S");
  PushLocalKeys("S");
  DoorWrite("xy");
  EXPECT_EQ(SentToCaller(), "x");
  // The key that stopped the write stays in the local queue, so the ordinary read below still gets
  // it and marks it as local.
  EXPECT_EQ(LocalKeys, "S");
  EXPECT_EQ(DoorReadKey(), 'S');
  EXPECT_TRUE(LastKeyLocal);
}

TEST_F(AbortKeysTest, AfterAnAbortTheCentringMoveIsNotSentEither) {
  SetAbortKeys("S");
  RemoteKeys = "S";
  DoorWrite("a");
  DoorWrite("`C:abcde");
  EXPECT_EQ(SentToCaller(), "a");
  // Column 2 is where the "a" left the cursor; the centring code moves nothing on the local screen
  // either.
  EXPECT_EQ(LocalWhereX(), 2);
}

struct KeyDuringOutputCase {
  const char* name;
  std::string local_keys;
  std::string written;
  std::string sent;
  std::string left;  // keys still waiting afterwards
};

// One key is taken after a byte. With "qrS" and "abcdef", q goes after a, r after b, and S stops
// the output after c. The two bytes of an extended key count as one key, so in "\0\x1FS" the S is
// met after b.
TEST_F(AbortKeysTest, OtherKeysDuringOutputAreDropped) {
  const KeyDuringOutputCase cases[] = {
      {"another letter", "q", "abc", "abc", ""},
      {"an extended key is read whole", std::string("\0\x1F", 2), "abc", "abc", ""},
      {"an extended key, then the abort key", std::string("\0\x1FS", 3), "abc", "ab", "S"},
      {"one key taken per byte", "qrS", "abcdef", "abc", "S"},
  };
  for (const KeyDuringOutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetKeyboard();
    ResetKeyQueues();
    SetAbortKeys("S");
    PushLocalKeys(c.local_keys);
    ForgetSent();
    DoorWrite(c.written);
    EXPECT_EQ(SentToCaller(), c.sent);
    EXPECT_EQ(Drain(), c.left);
  }
}

// Keys typed ahead must survive output when no abort keys are set, or the next question would lose
// them.
TEST_F(AbortKeysTest, WithoutAbortKeysNoKeyIsTouched) {
  PushLocalKeys("S");
  DoorWrite("abc");
  EXPECT_EQ(SentToCaller(), "abc");
  EXPECT_EQ(Drain(), "S");
}

struct PendingCase {
  const char* name;
  std::string abort_keys;
  std::string local_keys;
  bool pending;
  std::string left;
};

// A single call looks at one key at most: with "qS" it drops q and answers false, leaving S for
// the next call.
TEST_F(AbortKeysTest, AbortPendingAnswersAndKeepsOnlyTheAbortKey) {
  const PendingCase cases[] = {
      {"no abort keys, no key", "", "", false, ""},
      {"no abort keys, any key counts and stays", "", "q", true, "q"},
      {"abort key", "S", "S", true, "S"},
      {"other key dropped", "S", "qS", false, "S"},
      {"extended key dropped whole", "S", std::string("\0S", 2), false, ""},
      {"no key", "S", "", false, ""},
      {"abort recorded", std::string("\0S", 2), "", true, ""},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetKeyboard();
    ResetKeyQueues();
    // Set directly because the last case needs a leading zero byte, the mark of an abort that has
    // already happened. It counts as pending although no key waits.
    AbortKeys = Text(c.abort_keys);
    PushLocalKeys(c.local_keys);
    EXPECT_EQ(AbortPending(), c.pending);
    EXPECT_EQ(Drain(), c.left);
  }
}

TEST_F(AbortKeysTest, SetAbortKeysWaitsUntilTheCallerHasTheOutput) {
  // Held long enough to outlast the watch's own status requests after the write.
  LoopbackHoldOutput(50);
  DoorWrite("before");
  const std::size_t requests = LoopbackCallCount(kFossilStatus);
  SetAbortKeys("S");
  // Of the 50 held status requests up to ten may be used by the write itself; at least 40 must
  // come from SetAbortKeys before it returns.
  EXPECT_GE(LoopbackCallCount(kFossilStatus), requests + 40);
  EXPECT_EQ(AbortKeys, "S");
}

TEST_F(AbortKeysTest, ALocalSessionNeitherWaitsForNorPurgesTheLine) {
  Session().LocalSession = true;
  LoopbackHoldOutput(-1);
  const std::size_t calls = LoopbackCalls().size();
  SetAbortKeys("S");
  PushLocalKeys("S");
  EXPECT_EQ(WaitAbortKey(), 'S');
  // The total number of calls is compared, which catches a status request as well as a purge.
  EXPECT_EQ(LoopbackCalls().size(), calls);
}

}  // namespace
