#include "doorkit/terminal/line_input.h"

#include <gtest/gtest.h>

#include <string>

#include "doorkit/door.h"
#include "support/text_device_fixture.h"
#include "testing/scripted_keys.h"

namespace {

using namespace device_test;

class LineInputTest : public DeviceTest {};

struct LineCase {
  const char* name;
  std::string keys;  // typed on the local keyboard
  std::string line;
  std::string echo;  // what the caller receives
};

TEST_F(LineInputTest, TypedLinesAreEditedEchoedAndRead) {
  const LineCase cases[] = {
      {"plain", "abc\r", "abc", "abc\r\n"},
      {"empty", "\r", "", "\r\n"},
      {"backspace", "ab\bc\r", "ac", "ab\b \bc\r\n"},
      {"backspace on an empty line echoes nothing", "\b\bx\r", "x", "x\r\n"},
      {"backspace past the start", "a\b\b\bb\r", "b", "a\b \bb\r\n"},
      {"a backtick is echoed and read as itself", "a`f14:\r", "a`f14:", "a`f14:\r\n"},
      {"extended keys are dropped whole", std::string("a\0\x48\0\x0D" "b\r", 7), "ab", "ab\r\n"},
      {"control keys are ignored", "a\x01\x07\x09\x0A\x0C\x1B\x1F" "b\r", "ab", "ab\r\n"},
      {"high bytes are taken", "\x81\xC4\xFF\r", "\x81\xC4\xFF", "\x81\xC4\xFF\r\n"},
      {"126 characters", std::string(126, 'x') + "\r", std::string(126, 'x'),
       std::string(126, 'x') + "\r\n"},
      {"beyond 126 characters nothing is taken or echoed", std::string(130, 'y') + "\r",
       std::string(126, 'y'), std::string(126, 'y') + "\r\n"},
      {"room again after a backspace", std::string(127, 'z') + "\bw\r",
       std::string(125, 'z') + "w", std::string(126, 'z') + "\b \bw\r\n"},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    ResetKeyboard();
    ResetLocalScreen();
    PushLocalKeys(c.keys);
    ForgetSent();
    EXPECT_EQ(DoorReadLn().str(), c.line);
    EXPECT_EQ(SentToCaller(), c.echo);
    EXPECT_FALSE(DoorKeyPressed());
  }
}

TEST_F(LineInputTest, TheEchoShowsOneBacktickOnTheLocalScreenToo) {
  PushLocalKeys("a`b\r");
  EXPECT_EQ(DoorReadLn(), "a`b");
  EXPECT_EQ(ScreenRow(1), "a`b");
  EXPECT_EQ(LocalWhereY(), 2);
  EXPECT_EQ(TextAttr, 7);
}

TEST_F(LineInputTest, KeysComeFromBothQueues) {
  RemoteKeys = "ca";
  PushKeyFront(RemoteKeys, 'r');
  RemoteKeys += "ller\r";
  EXPECT_EQ(DoorReadLn(), "rcaller");
  LocalKeys = "sys";
  PushLocalKeys("op\r");
  EXPECT_EQ(DoorReadLn(), "sysop");
}

TEST_F(LineInputTest, TwoLinesTypedAheadAreReadOneAfterTheOther) {
  PushLocalKeys("first\rsecond\r");
  EXPECT_EQ(DoorReadLn(), "first");
  EXPECT_EQ(DoorReadLn(), "second");
  EXPECT_EQ(SentToCaller(), "first\r\nsecond\r\n");
}

}  // namespace
