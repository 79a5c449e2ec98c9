// The board writer on the demo board's description and on faulty descriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// These tests run mkboard as a separate process and compare the files it leaves, byte for byte,
// with what the description asked for. The first takes records apart at fixed offsets, the second
// feeds in one faulty statement at a time, and the third checks what failed and repeated runs do
// to a board directory. Mkboard takes the board path as an argument, so a test can aim at a new
// directory or at one that already holds files. It adds the tool's messages to output without
// clearing earlier ones.
class MkboardTest : public TempDirTest {
 protected:
  // Runs mkboard; its exit status, with what it printed in output.
  int Mkboard(const std::string& description, const std::string& board, std::string& output) const {
    const std::string command = std::string("'") + TUVO_BINARY_DIR + "/tools/mkboard' '" + description +
                                "' '" + board + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    // Waits for the tool to end, so the files are complete before a test reads them.
    const int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(MkboardTest, WritesTheDemoBoard) {
  std::string output;
  ASSERT_EQ(Mkboard(std::string(TUVO_SOURCE_DIR) + "/demo/board.txt", Path("board"), output), 0) << output;
  const std::string callers = FileBytes("board/LASTCALL.BBS");
  // Stops the test on a wrong size, since substr throws when its start lies past the end.
  ASSERT_EQ(callers.size(), 14u * 118u);
  // Records are 118 bytes with the newest last, so record 13, counted from 0, starts at byte 1534.
  const std::string newest = callers.substr(13 * 118, 118);
  // Names are stored with a length byte first: 7, then the seven letters.
  EXPECT_EQ(newest.substr(37, 8), "\x07Kestrel");
  EXPECT_EQ(newest.substr(73, 8), std::string("\x07\x8Flesund"));  // Å in code page 437
  // Low byte first: 0x79E0 is 31200.
  EXPECT_EQ(newest.substr(99, 2), std::string("\xE0\x79", 2));   // 31200
  // Both times have a length byte of 5, kept in its own literal where a digit follows, since the
  // hex escape would swallow it. The closing zero is added as a string because a literal would end
  // there. That makes 6 + 6 + 1 = 13 bytes, up to the record's end at 118.
  EXPECT_EQ(newest.substr(105, 13), "\x05" "02:52\x05" "03:15" + std::string(1, '\0'));
  EXPECT_EQ(callers.substr(0 * 118 + 99, 2), std::string(2, '\0'));  // the sysop's local logon
  EXPECT_EQ(newest.substr(0, 37), std::string(37, '\0'));
  const std::string record = FileBytes("board/EXITINFO.BBS");
  ASSERT_EQ(record.size(), 2363u);
  EXPECT_EQ(record.substr(241, 12), "\x0BSysop Tamsk");  // UserName
  EXPECT_EQ(record.substr(691, 2), std::string("\xFF\x00", 2));  // Security 255
  EXPECT_EQ(record.substr(1293, 2), std::string("\x3C\x00", 2));  // TimeLeft 60
  EXPECT_EQ(record[675], '\x08');                                 // UserAttr: ANSI
  EXPECT_TRUE(fs::is_regular_file(Path("board/doors/veldran/VELDRAN.ANS")));
  EXPECT_TRUE(fs::is_regular_file(Path("board/doors/veldran/VELDRAN.PMT")));
}

TEST_F(MkboardTest, RefusesFaultyDescriptions) {
  struct Case {
    const char* line;
    const char* message;
  };
  // The over-long values pass their limits by little: the name has 37 characters where 35 fit, and
  // DataPhone has 16 where 15 fit. The speed 70000 is more than a 16-bit word holds.
  const Case cases[] = {
      {"caller A | B | 1 | 10:00 | 11:00", "line 2: caller needs six fields"},
      {"caller A | B | x | 10:00 | 11:00 | 2400", "line 2: count is not a 32-bit number"},
      {"caller A | B | 1 | 10:00 | 11:00 | 70000", "line 2: speed is not 0-65535"},
      {"caller A | B | 1 | 10:00:00 | 11:00 | 2400", "line 2: time1 longer than 5"},
      {"caller 0123456789012345678901234567890123456 | B | 1 | a | b | 1", "line 2: name longer than 35"},
      {"door-dir ../outside", "line 2: door-dir needs a relative directory"},
      {"exitinfo UserName", "line 2: exitinfo needs <field> = <value>"},
      {"exitinfo Shoe = 1", "no EXITINFO.BBS field Shoe"},
      {"exitinfo BaudRate = 70000", "BaudRate cannot be 70000"},
      {"exitinfo WantsChat = maybe", "WantsChat cannot be maybe"},
      {"exitinfo DataPhone = 0123456789012345", "DataPhone longer than 15"},
      {"sysop-pager on", "line 2: unknown statement: sysop-pager"},
  };
  for (const Case& c : cases) {
    MakeFile("bad.txt", std::string("# a comment\n") + c.line + "\n");
    std::string output;
    EXPECT_EQ(Mkboard(Path("bad.txt"), Path("board"), output), 1) << c.line;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
  }
}

// An error found while the files are written (here in the caller's record, after the
// last-callers file) leaves neither a half-written new board nor a changed old one.
TEST_F(MkboardTest, ABoardIsWrittenWholeOrNotAtAll) {
  // The first statement is good and the second fails, so there is something to write before the
  // error turns up.
  MakeFile("bad.txt", "caller A | B | 1 | 10:00 | 11:00 | 2400\nexitinfo BaudRate = 70000\n");
  std::string output;
  EXPECT_EQ(Mkboard(Path("bad.txt"), Path("new/board"), output), 1);
  EXPECT_NE(output.find("BaudRate cannot be 70000"), std::string::npos) << output;
  // Checks the parent, not just new/board: a directory made on the way must be gone too.
  EXPECT_FALSE(fs::exists(Path("new")));

  ASSERT_EQ(Mkboard(std::string(TUVO_SOURCE_DIR) + "/demo/board.txt", Path("board"), output), 0) << output;
  const std::string callers = FileBytes("board/LASTCALL.BBS");
  // A file that mkboard does not write itself, to show what happens to strangers in the directory.
  MakeFile("board/NOTES.TXT", "the sysop's own");
  EXPECT_EQ(Mkboard(Path("bad.txt"), Path("board"), output), 1);
  EXPECT_EQ(FileBytes("board/LASTCALL.BBS"), callers);
  std::vector<std::string> names;
  // Directory order is not defined, so the names are sorted before the comparison. The whole
  // temporary directory is listed, and a leftover beside the board would appear as an extra name.
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad.txt", "board"}));  // no staging left behind

  // A good description over an existing board replaces its files and keeps the sysop's.
  MakeFile("good.txt", "caller A | B | 1 | 10:00 | 11:00 | 2400\n");
  ASSERT_EQ(Mkboard(Path("good.txt"), Path("board"), output), 0) << output;
  // One record in place of fourteen: the file is replaced, not added to.
  EXPECT_EQ(FileBytes("board/LASTCALL.BBS").size(), 118u);
  EXPECT_EQ(FileBytes("board/NOTES.TXT"), "the sysop's own");
  // The door's file is present although good.txt has no door-dir statement.
  EXPECT_TRUE(fs::is_regular_file(Path("board/doors/veldran/VELDRAN.ANS")));
}

}  // namespace
