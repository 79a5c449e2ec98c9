#include "doorkit/console/line_chat.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "doorkit/console/chat_capture.h"
#include "doorkit/door.h"
#include "support/chat_fixture.h"

namespace {

using namespace chat_test;

const std::string kRule(79, '\xC4');

std::string Stored(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Header() {
  return "\r\n\xFE Logfile opened at 12:00:00 on 22-Dec-26\r\n\xFE Chatting with user: Ola Nordmann\r\n" + kRule +
         "\r\n";
}

class LineChatTest : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    SetEmulation(Emulation::kPlain);
  }
  // What the sysop's screen shows on the rows, trailing blanks off.
  static std::string Screen() {
    std::string all;
    for (int r = 1; r <= 23; ++r) all += ScreenRow(r) + "\n";
    return all;
  }
};

TEST_F(LineChatTest, AWordTypedAcrossTheMarginMovesToTheNextLineWhole) {
  const std::string first = std::string(70, 'a') + " bcdefghij";  // 'i' is the 79th
  EXPECT_EQ(Run(LineChat, {Sysop("\x01"), Sysop("chat.log\r"), Caller(first), Sysop("\r\x01\x1b")}), 0);
  const std::string sent = SentToCaller();
  // The carried "bcdefghi" is erased at the margin, written on the next line, and typing goes on.
  EXPECT_NE(sent.find(std::string(70, 'a') + " bcdefghi\b \b\b \b\b \b\b \b\b \b\b \b\b \b\b \b\r\nbcdefghij"),
            std::string::npos);
  EXPECT_EQ(Stored("chat.log"), Header() + std::string(70, 'a') + " \r\nbcdefghij\r\n\r\n");
}

TEST_F(LineChatTest, AWordWithoutABreakIsCutAtTheMargin) {
  EXPECT_EQ(Run(LineChat, {Sysop("\x01" "chat.log\r" + std::string(79, 'w') + "zz\x01\x1b")}), 0);
  EXPECT_EQ(Stored("chat.log"), Header() + std::string(79, 'w') + "\r\nzz\r\n");
  EXPECT_NE(SentToCaller().find(std::string(79, 'w') + "\r\nzz"), std::string::npos);
}

TEST_F(LineChatTest, CaptureKeepsBothSidesAndTheUnfinishedLineAndAppendsEachOpening) {
  EXPECT_EQ(Run(LineChat, {Sysop("\x01  chat.log \r" "Hi-"), Caller("hello\bo\r"), Sysop("bye")}), 1000);
  // The carrier went with "bye" unfinished: the lines said so far are on disk.
  EXPECT_EQ(Stored("chat.log"), Header() + "Hi-hello\r\n");
  ResetChatCapture();
  UseSerialLoopback();
  EXPECT_EQ(Run(LineChat, {Sysop("\x01" "chat.log\rx\x01\x01" "chat.log\r\x01\x1b")}), 0);
  EXPECT_EQ(Stored("chat.log"), Header() + "Hi-hello\r\n" + Header() + "x\r\n" + Header() + "x\r\n");
}

TEST_F(LineChatTest, TheCallerCannotOpenTheCaptureNorEndTheChat) {
  EXPECT_EQ(Run(LineChat, {Caller("\x01" "chat.log\r\x1b\x13"), Sysop("\x1b")}), 0);
  EXPECT_FALSE(std::filesystem::exists("chat.log"));
  EXPECT_EQ(Screen().find("Logfilename"), std::string::npos);
}

TEST_F(LineChatTest, CaptureMessagesReachTheSysopOnly) {
  std::filesystem::create_directory("adir");
  struct Case {
    std::string name;
    const char* shown;
  };
  const Case cases[] = {
      {" \t ", "\xFE CANCELED"},
      {"adir", "\xFE Error creating file."},
      {"nowhere\\chat.log", "\xFE Error creating file."},
      {std::string(200, 'n'), "\xFE Error creating file."},
      {"new.log", "\xFE Logfile created."},
      {"new.log", "\xFE Appending to existing logfile."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseSerialLoopback();
    ForgetSent();
    EXPECT_EQ(Run(LineChat, {Sysop("\x01" + c.name + "\r"), Caller("go on"), Sysop("\x1b")}), 0);
    EXPECT_NE(Screen().find(c.shown), std::string::npos) << Screen();
    const std::string sent = SentToCaller();
    EXPECT_EQ(sent.find("\xFE"), std::string::npos);
    EXPECT_NE(sent.find("go on"), std::string::npos);
  }
}

TEST_F(LineChatTest, NothingTypedActsAsACode) {
  std::string noise;
  for (int b = 1; b < 256; ++b)
    if (b != 0x1B && b != 0x0D && b != 0x08 && b != 0x07) noise += static_cast<char>(b);
  noise += std::string("\0\x48", 2) + "`a12:`d65,200:\x0BX\x06" "A";
  EXPECT_EQ(Run(LineChat, {Caller(noise), Sysop("\x1b")}), 0);
  EXPECT_TRUE(LoopbackDtr());
  const std::string sent = SentToCaller();
  EXPECT_EQ(sent.find('`'), std::string::npos);
  EXPECT_EQ(sent.find(std::string(200, 'A')), std::string::npos);
  EXPECT_NE(sent.find("a12:d65,200:XA"), std::string::npos);
}

TEST_F(LineChatTest, APasteOf100KbIsShownInLinesOfAtMost79) {
  std::string paste;
  while (paste.size() < 100'000) paste += "the quick brown fox jumps over the lazy dog ";
  EXPECT_EQ(Run(LineChat, {Sysop("\x01" "paste.log\r"), Caller(paste), Sysop("\x1b")}), 0);
  std::istringstream log(Stored("paste.log"));
  std::size_t lines = 0;
  for (std::string line; std::getline(log, line); ++lines) EXPECT_LE(line.size(), 80u);  // 79 and its CR
  EXPECT_GT(lines, 1000u);
}

TEST_F(LineChatTest, AFailingCaptureDiskEndsWithTheWriteError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_EQ(Run(LineChat, {Sysop("\x01\\dev\\full\r")}), 1000 + 101);
  EXPECT_TRUE(ErrorAddrSet);
}

}  // namespace
