// tuvo-lastcall as a board's event runs it: the records it writes, and the files it must
// leave as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/dos.h"
#include "support/temp_dir.h"

namespace {

const std::string kDoor32 = "2\r\n5\r\n38400\r\nMystic\r\n3\r\nAnna Berg\r\nNightOwl\r\n20\r\n60\r\n1\r\n4\r\n";

class LastCallToolTest : public TempDirTest {
 protected:
  // The tool's exit status, run in the temporary directory with RA naming it.
  int Run(const std::string& arguments) const {
    const std::string command = "cd '" + dir_ + "' && RA='" + dir_ + "' '" + TUVO_BINARY_DIR +
                                "/tools/tuvo-lastcall' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(LastCallToolTest, LogonAndLogoffFromTheDropFileKeepWholeRecords) {
  MakeFile("door32.sys", kDoor32);
  ASSERT_EQ(Run("logon"), 0);  // the drop file is found in the current directory
  ASSERT_EQ(Run("logon --name 'Ole Hansen' --location Bergen --speed 2400 --node 2"), 0);
  ASSERT_EQ(Run("logoff door32.sys"), 0);
  const std::string file = FileBytes("lastcall.bbs");
  ASSERT_EQ(file.size(), 2u * 118);
  EXPECT_EQ(file[0], 4);                                   // the node
  EXPECT_EQ(file.substr(38, 8), "NightOwl");               // the name the list shows
  EXPECT_EQ(file.substr(118 + 74, 6), "Bergen");
  EXPECT_EQ(static_cast<std::uint8_t>(file[111]), 5);      // the logoff time was filled in
  EXPECT_EQ(static_cast<std::uint8_t>(file[118 + 111]), 0);
  EXPECT_EQ(Run("logon --keep 1 door32.sys"), 0);
  EXPECT_EQ(FileBytes("lastcall.bbs").size(), 118u);
}

// A board that writes only DOOR.SYS: the tool finds it and lists the alias of line 36.
TEST_F(LastCallToolTest, LogonFromADoorSys) {
  std::string door_sys = "COM0:\r\n38400\r\n8\r\n3\r\n38400\r\nY\r\nY\r\nY\r\nY\r\nAnna Berg\r\nBergen\r\n";
  for (int line = 12; line <= 35; ++line) door_sys += "x\r\n";
  MakeFile("door.sys", door_sys + "NightOwl\r\n");
  ASSERT_EQ(Run("logon"), 0);
  const std::string file = FileBytes("lastcall.bbs");
  ASSERT_EQ(file.size(), 118u);
  EXPECT_EQ(file[0], 3);
  EXPECT_EQ(file.substr(38, 8), "NightOwl");
}

TEST_F(LastCallToolTest, WhatItCannotDoLeavesTheFileAsItWas) {
  MakeFile("door32.sys", kDoor32);
  const struct {
    const char* name;
    std::string file;
    std::string arguments;
    int status;
  } cases[] = {
      {"a partial tail", std::string(118 + 50, 'x'), "logon door32.sys", 1},
      {"a name too long", "", "logon --name " + std::string(36, 'n'), 1},
      {"a location too long", "", "logon --name Anna --location " + std::string(26, 'l'), 1},
      {"no drop file", "", "logon nothing.sys", 1},
      {"no event", "", "door32.sys", 2},
      {"a bad number", "", "logon --keep 0 door32.sys", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFile("lastcall.bbs", c.file);
    EXPECT_EQ(Run(c.arguments), c.status);
    EXPECT_EQ(FileBytes("lastcall.bbs"), c.file);
  }
}

TEST_F(LastCallToolTest, AFileADoorHoldsIsNotChanged) {
  MakeFile("door32.sys", kDoor32);
  MakeFile("lastcall.bbs");
  // A door reading the file, with the kit's own deny-write open.
  int reader = -1;
  ASSERT_EQ(DosOpen(DosPathOf(Path("lastcall.bbs")), kOpenRead | kShareDenyWrite, reader), kDosOk);
  EXPECT_EQ(Run("logon door32.sys"), 1);
  EXPECT_EQ(FileBytes("lastcall.bbs"), "");
  DosClose(reader);
  EXPECT_EQ(Run("logon door32.sys"), 0);
  EXPECT_EQ(FileBytes("lastcall.bbs").size(), 118u);
}

TEST_F(LastCallToolTest, AReadOnlyDirectoryIsSaidAndLeftAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  MakeFile("door32.sys", kDoor32);
  MakeFile("lastcall.bbs");
  ASSERT_EQ(::chmod(dir_.c_str(), 0555), 0);
  EXPECT_EQ(Run("logon door32.sys"), 1);
  ::chmod(dir_.c_str(), 0755);
  EXPECT_EQ(FileBytes("lastcall.bbs"), "");
}

}  // namespace
