// The real veldran under a file size limit (prlimit --fsize, as `ulimit -f` sets it) that its
// log line does not fit into: a full disk as one process sees it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "support/door_session_files.h"
#include "support/program_run.h"
#include "support/remote_door_board.h"

namespace {

using pty_test::ProgramRun;

class VeldranFullDiskTest : public RemoteDoorBoard {};

// The caller hangs up; "Carrier lost." does not fit. The log keeps only whole lines (none of
// this one), the door still ends in order with the record written back, and the sysop reads
// why on the screen's standard error.
TEST_F(VeldranFullDiskTest, ALogLineThatDoesNotFitLeavesTheLogWholeAndTheDoorEndsInOrder) {
  if (std::system("prlimit --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs prlimit";
  // Room for the door's other files (EXITINFO.BBS is 2363 bytes), and 20 bytes more for
  // the log, whose next line is longer.
  constexpr std::size_t kLimit = 8192;
  const std::string last_line = "> 01-Jan 23:56:13 RA01 Carrier lost.\r\n";
  MakeFile("TUVO.LOG", std::string(kLimit - 20 - last_line.size() - 2, '#') + "\r\n" + last_line);
  const std::string before = FileBytes("TUVO.LOG");
  pty_test::RunOptions options;
  options.program = "/usr/bin/prlimit";
  options.args = {"--fsize=" + std::to_string(kLimit), Path("veldran")};
  options.env = {{"RA", dir_}};
  options.caller = pty_test::CallerLine::kFd;
  options.sysop_input = vterm_test::Input::kBytes;
  options.timeout = std::chrono::seconds(20);
  bool hung_up = false;
  const auto run = pty_test::RunProgram(options, [&](ProgramRun& door) {
    if (hung_up || door.Received().find("press a key") == std::string::npos) return;
    hung_up = true;
    door.HangUp();
  });
  ASSERT_TRUE(hung_up);
  EXPECT_EQ(run->Status(), 0);
  const std::string after = FileBytes("TUVO.LOG");
  EXPECT_TRUE(after == before) << "the log ends in: " << after.substr(before.size() - last_line.size());
  EXPECT_NE(FileBytes("EXITINFO.BBS"), record_);  // written back with the time of the write
  EXPECT_TRUE(run->Sysop().Shows("File too large")) << "the sysop is not told";
}

}  // namespace
