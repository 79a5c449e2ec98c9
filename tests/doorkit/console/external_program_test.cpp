#include "doorkit/console/external_program.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "doorkit/console/external_chat.h"
#include "doorkit/terminal/time_watch.h"
#include "doorkit/door.h"
#include "doorkit/session/exitinfo_file.h"
#include "doorkit/session/session.h"
#include "platform/clock.h"
#include "platform/runtime.h"
#include "support/door_session_files.h"
#include "testing/test_clock.h"
#include "support/kit_session_fixture.h"

namespace {

namespace fs = std::filesystem;

// What the stand-in for EXEC saw.
struct RunSeen {
  std::string program;
  std::string parameters;
  bool time_frozen = false;
  int runs = 0;
};
RunSeen g_seen;

// A program that takes ten minutes and changes to another directory meanwhile.
ExecOutcome TenMinutesElsewhere(std::string_view program, std::string_view parameters) {
  g_seen.program = program;
  g_seen.parameters = parameters;
  g_seen.time_frozen = Session().TimeFrozen;
  ++g_seen.runs;
  AdvanceTestClock(10 * 60 * 1000);
  ::chdir("/");
  return {true, {}};
}

class ExternalProgramTest : public kit_test::KitSessionTest {
 protected:
  void SetUp() override {
    KitSessionTest::SetUp();
    g_seen = RunSeen{};
    const char* comspec = ::getenv("COMSPEC");
    saved_comspec_ = comspec ? comspec : "";
    ::setenv("COMSPEC", "/bin/sh", 1);
    std::ofstream(fs::path(dir_) / "EXITINFO.BBS", std::ios::binary) << door_files::ExitInfo("Anna Berg", 2400, 60);
    ReadExitInfo();
  }
  void TearDown() override {
    SetProgramRunner(nullptr);
    if (saved_comspec_.empty()) {
      ::unsetenv("COMSPEC");
    } else {
      ::setenv("COMSPEC", saved_comspec_.c_str(), 1);
    }
    KitSessionTest::TearDown();
  }
  void MakeScript(const std::string& name, const std::string& body) const {
    const fs::path path = fs::path(dir_) / name;
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body;
    ::chmod(path.c_str(), 0755);
  }
  std::string saved_comspec_;
};

TEST_F(ExternalProgramTest, TheCallersTimeStandsStillAndIdleTimeStartsAgain) {
  SetProgramRunner(TenMinutesElsewhere);
  ASSERT_EQ(PollTicks(100), -1);  // the watch has seen the clock; some idle ticks counted
  ASSERT_GT(IdleTicks, 0);
  DoorRunProgram("*C /C *T");
  EXPECT_EQ(g_seen.program, "/bin/sh");
  EXPECT_EQ(g_seen.parameters, "/C 60");
  EXPECT_TRUE(g_seen.time_frozen);
  EXPECT_FALSE(Session().TimeFrozen);  // as it was before
  EXPECT_EQ(IdleTicks, 0);
  EXPECT_EQ(fs::current_path(), fs::path(dir_));  // the directory is back
  ASSERT_EQ(PollTicks(1), -1);
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 60);
  EXPECT_EQ(Session().ExitInfoRecord.MinutesUsed(), 0);
  EXPECT_LE(IdleTicks, 2);
}

TEST_F(ExternalProgramTest, WhatTheProgramChangesInExitInfoIsInForceAfterwards) {
  MakeScript("lower.sh", "printf '\\005\\000' | dd of=EXITINFO.BBS bs=1 seek=1293 conv=notrunc 2>/dev/null\n");
  Session().ExitInfoRecord.SetTimeLeft(45);
  DoorRunProgram("lower.sh");
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 5);
  EXPECT_TRUE(LogTexts().empty());
}

TEST_F(ExternalProgramTest, AProgramThatCannotStartLeavesOneLogLineAndTheSessionGoesOn) {
  DoorRunProgram("nosuch.exe *F");
  DoorRunProgram("");
  EXPECT_EQ(LogTexts(), (std::vector<std::string>{"Cannot run \"nosuch.exe\": not found",
                                                  "Cannot run \"\": no program named"}));
  EXPECT_FALSE(Session().TimeFrozen);
  EXPECT_EQ(Session().ExitInfoRecord.TimeLeft(), 60);
}

TEST_F(ExternalProgramTest, WhateverTheProgramLeavesInExitInfoIsReadWithoutHarm) {
  for (const char* script : {": > EXITINFO.BBS\n", "head -c 100 /dev/urandom > EXITINFO.BBS\n",
                             "head -c 5000 /dev/urandom > EXITINFO.BBS\n"}) {
    SCOPED_TRACE(script);
    MakeScript("spoils.sh", script);
    EXPECT_EQ(RunProgramFlow(+[] {
                DoorRunProgram("spoils.sh");
                Halt(-1);
              }),
              0xFF);  // back from the program: the session went on
    EXPECT_GE(Session().ExitInfoRecord.TimeLeft(), 1);
  }
}

TEST_F(ExternalProgramTest, AProgramThatDeletesExitInfoEndsTheSession) {
  MakeScript("delete.sh", "rm EXITINFO.BBS\n");
  EXPECT_EQ(RunProgramFlow(+[] {
              DoorRunProgram("delete.sh");
              Halt(-1);
            }),
            0);
  bool shown = false;
  for (int row = 1; row <= 25; ++row)
    shown = shown || device_test::ScreenRow(row).find("Error opening EXITINFO.BBS!") != std::string::npos;
  EXPECT_TRUE(shown);
}

TEST_F(ExternalProgramTest, TheChatRunsTheExternalChatProgramWhenOneIsSet) {
  SetProgramRunner(TenMinutesElsewhere);
  EXPECT_FALSE(RunExternalChat());
  EXPECT_EQ(g_seen.runs, 0);
  Session().BbsConfigRecord.SetExternalChatCmd("chat.sh *F *L *B");
  EXPECT_TRUE(RunExternalChat());
  EXPECT_EQ(g_seen.program, "chat.sh");
  EXPECT_EQ(g_seen.parameters, "Anna Berg 2400");
}

}  // namespace
