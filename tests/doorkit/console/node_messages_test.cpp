#include "doorkit/console/node_messages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "doorkit/door.h"
#include "platform/keyboard.h"
#include "testing/scripted_keys.h"
#include "support/kit_session_fixture.h"

namespace {

using namespace kit_test;

constexpr const char* kClear = "\x1B[0;36m\x1B[2J\x1B[H";

class NodeMessagesTest : public KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    Session().BbsConfigRecord.SetMultiLine(true);
    Session().LineNumber = 3;
  }
  static void Leave(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // What the caller got between the first clear and the last one.
  static std::string BetweenClears() {
    const std::string sent = SentToCaller();
    const std::size_t first = sent.find(kClear);
    const std::size_t last = sent.rfind(kClear);
    if (first == std::string::npos || first == last) return "(no second clear)";
    const std::size_t from = first + std::string(kClear).size();
    return sent.substr(from, last - from);
  }
};

TEST_F(NodeMessagesTest, MessagesShowAfterTheClearWaitAtCtrlAAndAreDeleted) {
  Leave("NODE3.RA", "Hello from node 1\r\nPress\x01 Enter\r\n");
  PushLocalKeys("x\r");
  DoorClrScr();
  // The colon of the second clear is shown and erased through the door output too.
  EXPECT_EQ(BetweenClears(), "Hello from node 1\r\nPress Enter\r\n:\b \b");
  EXPECT_FALSE(DoorKeyPressed());  // the x and the Enter were taken by the wait
  EXPECT_FALSE(std::filesystem::exists("NODE3.RA"));
  ForgetSent();
  DoorClrScr();
  EXPECT_EQ(SentToCaller().find("Hello"), std::string::npos);
}

TEST_F(NodeMessagesTest, LinesEndAtCrLfOrLfAndEachGoesOutWithCrLf) {
  struct Case {
    const char* name;
    std::string file;
    std::string shown;
  };
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
      {"LF, as a Linux board writes", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"CR alone", "one\rtwo", "one\r\ntwo\r\n"},
      {"mixed, an empty LF line", "one\n\ntwo\r\nthree", "one\r\n\r\ntwo\r\nthree\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Leave("NODE3.RA", c.file);
    ForgetSent();
    DoorClrScr();
    EXPECT_EQ(BetweenClears(), c.shown + ":\b \b");
    EXPECT_FALSE(std::filesystem::exists("NODE3.RA"));
  }
}

TEST_F(NodeMessagesTest, TheActivityDirectoryWinsOverTheBbsDirectory) {
  std::filesystem::create_directory("ACT");
  Session().BbsConfigRecord.SetActivityDir("ACT");
  Leave("NODE3.RA", "not this one\r\n");
  Leave("ACT/NODE3.RA", "this one");
  DoorClrScr();
  EXPECT_EQ(BetweenClears(), "this one\r\n:\b \b");
  EXPECT_TRUE(std::filesystem::exists("NODE3.RA"));
  EXPECT_FALSE(std::filesystem::exists("ACT/NODE3.RA"));
}

TEST_F(NodeMessagesTest, NothingOnASingleLineBoardOrWithoutAFile) {
  Session().BbsConfigRecord.SetMultiLine(false);
  Leave("NODE3.RA", "waiting\r\n");
  DoorClrScr();
  EXPECT_EQ(SentToCaller().find("waiting"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("NODE3.RA"));

  Session().BbsConfigRecord.SetMultiLine(true);
  std::filesystem::remove("NODE3.RA");
  std::filesystem::create_directory("NODE3.RA");  // a directory cannot be opened as a file
  ForgetSent();
  DoorClrScr();
  EXPECT_EQ(SentToCaller().find(kClear), SentToCaller().rfind(kClear));
  EXPECT_TRUE(std::filesystem::is_directory("NODE3.RA"));
}

TEST_F(NodeMessagesTest, LongLinesAndLargeFilesArriveWhole) {
  std::string file = std::string(10000, 'w') + "\r\n";
  for (int i = 0; i < 10000; ++i) file += std::string(98, 'm') + "\r\n";  // 1 MB
  Leave("NODE3.RA", file);
  DoorClrScr();
  const std::string shown = BetweenClears();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 'w'), 10000);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 'm'), 98 * 10000);
  EXPECT_FALSE(std::filesystem::exists("NODE3.RA"));
}

}  // namespace
