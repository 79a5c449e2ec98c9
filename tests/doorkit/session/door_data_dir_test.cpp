/*
 * Checks where a door finds its data directory. TakeDataDirOption strips the option from argv and
 * remembers it until ResetDoorDataDir; DoorDataDir then gives that directory, else the one in
 * TUVO_DATA_DIR, else an empty string. A directory comes back in DOS form with a closing
 * backslash.
 */
#include "doorkit/session/door_data_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/board_fixture.h"

namespace {

class DoorDataDirTest : public board_test::BoardTest {
 protected:
  void TearDown() override {
    ::unsetenv("TUVO_DATA_DIR");
    board_test::BoardTest::TearDown();
  }
};

TEST_F(DoorDataDirTest, TheOptionLeavesTheDoorsOwnParametersAndWinsOverTheEnvironment) {
  const struct Case {
    std::vector<std::string> args;
    std::vector<std::string> kept;
    std::string dir;
  } cases[] = {
      {{"veldran", "--data-dir=/srv/veldran", "NOLOCAL"}, {"veldran", "NOLOCAL"}, "\\srv\\veldran\\"},
      {{"veldran", "NOLOCAL", "--data-dir", "/srv/veldran/"}, {"veldran", "NOLOCAL"}, "\\srv\\veldran\\"},
      {{"veldran", "/?"}, {"veldran", "/?"}, "\\from\\env\\"},
      {{"veldran", "--data-dir"}, {"veldran", "--data-dir"}, "\\from\\env\\"},  // no DIR: the door's to judge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    // Drops the directory remembered from the row before, which would otherwise outrank the
    // environment in the last two rows.
    ResetDoorDataDir();
    SetEnv("TUVO_DATA_DIR", "/from/env");
    std::vector<std::string> storage = c.args;
    std::vector<char*> argv;
    // argv points into storage, which therefore has to outlive its use.
    for (std::string& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(c.args.size());
    TakeDataDirOption(argc, argv.data());
    std::vector<std::string> kept(argv.begin(), argv.begin() + argc);
    EXPECT_EQ(kept, c.kept);
    // The closing null must move up with the arguments that are kept.
    EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr);
    EXPECT_EQ(DoorDataDir(), c.dir);
  }
}

TEST_F(DoorDataDirTest, NoneNamedLeavesTheProgramsDirectoryAndARelativeOneIsFromTheCurrentDirectory) {
  EXPECT_EQ(DoorDataDir(), "");
  SetEnv("TUVO_DATA_DIR", "share/veldran");
  const std::string dir = DoorDataDir();
  EXPECT_EQ(dir, DosPathOf(Path("share")) + "\\veldran\\");
  EXPECT_EQ(DefaultLogDir(), dir);
}

}  // namespace
