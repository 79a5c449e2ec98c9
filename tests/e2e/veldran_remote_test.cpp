// The real veldran with a remote caller: the caller's line is one end of a socket pair
// (TUVO_FOSSIL=fd:3), the caller's screen drawn by libvterm from what arrives there, the
// sysop's screen a pseudo-terminal drawn the same way.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "support/door_session_files.h"
#include "support/program_run.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using pty_test::Clock;
using pty_test::ProgramRun;
using vterm_test::Screen;


class VeldranRemoteTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", Path("veldran"));
    MakeFile("VELDRAN.ANS", "\x1b[1;37mDemo picture\r\n");
    MakeFile("VELDRAN.PMT", "-> press a key <-\r\n<- press a key ->\r\n");
    MakeFile("CONFIG.RA", door_files::ConfigRa(DosPathOf(Path("TUVO.LOG"))));
    record_ = door_files::ExitInfo("Remote Caller", 2400, 30);
    MakeFile("EXITINFO.BBS", record_);
    fs::copy_file(std::string(TUVO_SOURCE_DIR) + "/tests/fuzz/corpus/language_file_fuzz/small.ral",
                  Path("ENGLISH.RAL"));
    MakeFile("LASTCALL.BBS", door_files::LastCallFile({"Older Caller", "Newest Caller"}));
  }

  // Runs the door until it ends; step sees both screens whenever output arrived and may act
  // (type on the caller's side, hang up, signal).
  ProgramRun& RunDoor(const ProgramRun::Step& step, pty_test::CallerLine line = pty_test::CallerLine::kFd) {
    pty_test::RunOptions options;
    options.program = Path("veldran");
    options.env = {{"RA", dir_}};
    options.caller = line;
    options.sysop_input = vterm_test::Input::kBytes;
    options.timeout = std::chrono::seconds(20);
    run_ = pty_test::RunProgram(options, step);
    return *run_;
  }

  std::vector<std::string> LogTexts() const { return door_files::LogTexts(FileBytes("TUVO.LOG")); }
  // The door writes the record back with the time of the write-back in it.
  bool RecordWrittenBack() const {
    const std::string now = FileBytes("EXITINFO.BBS");
    return now.size() == record_.size() && now != record_;
  }

  static bool AtPrompt(const Screen& s) { return s.Row(23).find("press a key") != std::string::npos; }

  std::string record_;
  std::unique_ptr<ProgramRun> run_;
};

TEST_F(VeldranRemoteTest, ThePictureAndTheListReachTheCallerAndAKeyBringsTheCredits) {
  for (const auto line : {pty_test::CallerLine::kFd, pty_test::CallerLine::kStdio}) {
    SCOPED_TRACE(line == pty_test::CallerLine::kFd ? "fd" : "stdio");
    MakeFile("EXITINFO.BBS", record_);
    bool typed = false;
    std::vector<std::string> caller_rows, sysop_rows;
    const ProgramRun& run = RunDoor([&](ProgramRun& door) {
      if (typed || !AtPrompt(door.Caller()) || !AtPrompt(door.Sysop())) return;
      caller_rows = door.Caller().Rows();
      sysop_rows = door.Sysop().Rows();
      door.CallerTypes(" ");
      typed = true;
    }, line);
    ASSERT_TRUE(typed);
    EXPECT_EQ(run.Status(), 0);
    EXPECT_NE(caller_rows[0].find("Demo picture"), std::string::npos) << caller_rows[0];
    EXPECT_NE(caller_rows[10].find("Newest Caller"), std::string::npos) << caller_rows[10];
    EXPECT_NE(caller_rows[11].find("Older Caller"), std::string::npos) << caller_rows[11];
    EXPECT_EQ(caller_rows, sysop_rows);  // the sysop's screen mirrors the caller's
    EXPECT_TRUE(run.Caller().Shows("Ansi By Tamsk"));
    EXPECT_TRUE(RecordWrittenBack());
    EXPECT_TRUE(LogTexts().empty());
  }
}

TEST_F(VeldranRemoteTest, TheCallerHangingUpDuringTheAnimationEndsTheDoorAtOnce) {
  Clock::time_point hung_up{};
  const ProgramRun& run = RunDoor([&](ProgramRun& door) {
    if (hung_up != Clock::time_point{} || !AtPrompt(door.Caller())) return;
    door.HangUp();
    hung_up = Clock::now();
  });
  ASSERT_NE(hung_up, Clock::time_point{});
  EXPECT_EQ(run.Status(), 0);
  EXPECT_LT(run.Ended() - hung_up, std::chrono::seconds(1));
  EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
  EXPECT_TRUE(RecordWrittenBack());
}

TEST_F(VeldranRemoteTest, HangUpAndTerminateSignalsEndTheSessionTheSameWay) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    MakeFile("EXITINFO.BBS", record_);
    fs::remove(Path("TUVO.LOG"));
    bool signalled = false;
    const ProgramRun& run = RunDoor([&](ProgramRun& door) {
      if (signalled || !AtPrompt(door.Caller())) return;
      door.Signal(sig);
      signalled = true;
    });
    ASSERT_TRUE(signalled);
    EXPECT_EQ(run.Status(), 0);
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
    EXPECT_TRUE(RecordWrittenBack());
  }
}

}  // namespace
