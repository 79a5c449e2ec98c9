#include "doorkit/terminal/key_queues.h"
#include "testing/clean_state_test.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class KeyQueuesTest : public CleanStateTest {
 protected:
    };

// Takes every queued key, each with its origin ("L" or "R").
std::string TakeAll() {
  std::string out;
  std::uint8_t key = 0;
  while (TakeQueuedKey(key)) {
    out += LastKeyLocal ? 'L' : 'R';
    out += static_cast<char>(key);
  }
  return out;
}

TEST_F(KeyQueuesTest, LocalKeysGoFirstExceptTheSecondHalfOfACallersExtendedKey) {
  RemoteKeys = Text(std::string("\0Hr", 3));
  LocalKeys = "l";
  std::uint8_t key = 0;
  ASSERT_TRUE(TakeQueuedKey(key));
  EXPECT_EQ(key, 'l');
  LocalKeys = "m";
  ASSERT_TRUE(TakeQueuedKey(key));
  EXPECT_EQ(key, 'm');
  ASSERT_TRUE(TakeQueuedKey(key));  // the caller's 00h
  EXPECT_EQ(key, 0);
  LocalKeys = "n";
  EXPECT_EQ(TakeAll(), "RHLnRr");
}

TEST_F(KeyQueuesTest, AKeyPutBackReturnsToTheFrontOfItsOwnQueue) {
  LocalKeys = "ab";
  RemoteKeys = "xy";
  std::uint8_t key = 0;
  ASSERT_TRUE(TakeQueuedKey(key));
  PutKeyBack(key);
  EXPECT_EQ(LocalKeys, "ab");
  LocalKeys.clear();
  ASSERT_TRUE(TakeQueuedKey(key));
  PutKeyBack(key);
  EXPECT_EQ(RemoteKeys, "xy");
}

TEST_F(KeyQueuesTest, AFullQueueLosesItsNewestByteToAKeyPutInFront) {
  LocalKeys = Text(std::string(254, 'a') + "z");
  PushKeyFront(LocalKeys, 'S');
  EXPECT_EQ(LocalKeys.size(), 255u);
  EXPECT_EQ(LocalKeys[0], 'S');
  EXPECT_EQ(LocalKeys[254], 'a');
}

}  // namespace
