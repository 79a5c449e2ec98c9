#include "doorkit/session/log_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/board_fixture.h"
#include "doorkit/door.h"
#include "doorkit/session/node_activity.h"
#include "doorkit/session/session.h"
#include "platform/signals.h"
#include "testing/test_clock.h"

namespace {

using namespace board_test;

class LogFileTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    Session().BbsConfigRecord.SetLogFileName(DosPathOf(Path("RA.LOG")));
  }
};

TEST_F(LogFileTest, BothStylesAndTheNodeTag) {
  struct Case {
    bool short_style;
    std::uint8_t node;
    const char* line;
  };
  const Case cases[] = {
      {false, 3, "> 05-Mar 09:07:02 RA03 Carrier lost.\r\n"},
      {true, 3, "> 09:07:02  Carrier lost.\r\n"},
      {false, 12, "> 05-Mar 09:07:02 RA12 Carrier lost.\r\n"},
      {false, 7, "> 05-Mar 09:07:02 RA07 Carrier lost.\r\n"},
      {false, 150, "> 05-Mar 09:07:02 RA150 Carrier lost.\r\n"},
  };
  std::string expected;
  for (const Case& c : cases) {
    Session().BbsConfigRecord.SetLogStyleShort(c.short_style);
    Session().LineNumber = c.node;
    DoorLog("Carrier lost.");
    expected += c.line;
  }
  EXPECT_EQ(FileBytes("RA.LOG"), expected);  // created by the first line, appended to after
}

TEST_F(LogFileTest, MonthNamesComeFromTheLanguage) {
  MakeFile("LANGUAGE.RA", LanguageRecord("Norsk", "NO.RAL"));
  MakeFile("NO.RAL", RalWith(395, 386, "Mars"));
  Session().BbsIsRa = true;  // RemoteAccess's languages
  SelectLanguage();
  DoorLog("x");
  EXPECT_EQ(FileBytes("RA.LOG"), "> 05-Mar 09:07:02 RA01 x\r\n");  // the date keeps six characters
  UseTestClock(2026, 3, 15, 23, 59, 59);
  MakeFile("NO.RAL", RalWith(395, 386, "M\x84r"));
  CloseLanguage();
  SelectLanguage();
  DoorLog("y");
  EXPECT_EQ(FileBytes("RA.LOG").substr(26), "> 15-M\x84r 23:59:59 RA01 y\r\n");
}

TEST_F(LogFileTest, LongTextsKeep255Characters) {
  DoorLog(std::string(300, 'x'));
  EXPECT_EQ(FileBytes("RA.LOG"), "> 05-Mar 09:07:02 RA01 " + std::string(255, 'x') + "\r\n");
}

TEST_F(LogFileTest, AnExistingLogIsAppendedToNeverEmptied) {
  MakeFile("RA.LOG", "+ 05-Mar 09:00:00 RA01 Login\r\n\x1A");
  int bbs = -1;  // the BBS holds its log open for writing
  ASSERT_EQ(DosOpen(DosPathOf(Path("RA.LOG")), kOpenReadWrite | kShareDenyWrite, bbs), 0);
  DoorLog("Carrier lost.");
  DosClose(bbs);
  EXPECT_EQ(FileBytes("RA.LOG"),
            "+ 05-Mar 09:00:00 RA01 Login\r\n\x1A> 05-Mar 09:07:02 RA01 Carrier lost.\r\n");
}

// A lost line stops nothing and shows nothing on the screens; the sysop reads of the first
// loss on standard error, once.
TEST_F(LogFileTest, FailuresAreSwallowedAndToldOnceOnStandardError) {
  Session().BbsConfigRecord.SetLogFileName(DosPathOf(Path("missing/dir/RA.LOG")));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(RunAsProgram([] { DoorLog("lost"); }).returned);
  EXPECT_TRUE(RunAsProgram([] { DoorLog("lost again"); }).returned);
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Output().empty());
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  EXPECT_NE(errors.find(": cannot write the log " + Path("missing/dir/RA.LOG") + ": No such file or directory"),
            std::string::npos)
      << errors;
}

// Session texts and settings reach the log (a caller's name, TUVO_FOSSIL): whoever reads it
// on a terminal sees their control bytes, which never act, and no text makes a line of its own.
TEST_F(LogFileTest, ControlBytesAreWrittenInTheirVisibleForm) {
  DoorLog("TUVO_FOSSIL=\x1B]0;owned\x07: names no channel");
  DoorLog("Bob\x0BX\r\n> 05-Mar 09:07:03 RA01 forged");
  EXPECT_EQ(FileBytes("RA.LOG"),
            "> 05-Mar 09:07:02 RA01 TUVO_FOSSIL=^[]0;owned^G: names no channel\r\n"
            "> 05-Mar 09:07:02 RA01 Bob^KX^M^J> 05-Mar 09:07:03 RA01 forged\r\n");
}

// A full disk, here the file size limit (ulimit -f) of a process of its own: the line that
// does not fit leaves no piece behind for the next one to be glued to, the program goes on,
// and standard error names the file and the system's reason.
TEST_F(LogFileTest, ALineThatDoesNotFitIsNotLeftTorn) {
  const std::string old_log = "+ 05-Mar 09:00:00 RA01 Login\r\n";
  const std::string short_line = "> 05-Mar 09:07:02 RA01 x\r\n";
  MakeFile("RA.LOG", old_log);
  int errors[2];  // a pipe: the limit holds for every file the child writes
  ASSERT_EQ(::pipe(errors), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallSignalHandlers();
    ::dup2(errors[1], STDERR_FILENO);
    const rlimit limit{old_log.size() + short_line.size(), old_log.size() + short_line.size()};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    DoorLog("Carrier lost.");  // 37 bytes where 26 fit
    DoorLog("x");
    DoorLog("Carrier lost.");  // the file is at its limit: nothing at all goes in
    ::_exit(0);
  }
  ::close(errors[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(FileBytes("RA.LOG"), old_log + short_line);
  std::string told(4096, '\0');
  const ssize_t n = ::read(errors[0], told.data(), told.size());
  ::close(errors[0]);
  told.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
  EXPECT_NE(told.find("cannot write the log " + Path("RA.LOG") + ": File too large"), std::string::npos) << told;
}

// Nodes writing to the log at the same time: every line arrives whole and none is lost.
TEST_F(LogFileTest, LinesOfSeveralNodesNeverInterleave) {
  constexpr int kNodes = 6;
  constexpr int kLines = 150;
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; ++node) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Session().LineNumber = static_cast<std::uint8_t>(node);
      for (int i = 0; i < kLines; ++i)
        DoorLog(std::to_string(i) + " " + std::string(static_cast<std::size_t>(40 + (i * 37 + node) % 200), static_cast<char>('a' + node)));
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::istringstream log(FileBytes("RA.LOG"));
  std::set<std::string> seen;
  std::string line;
  while (std::getline(log, line)) {
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\r');
    line.pop_back();
    ASSERT_EQ(line.substr(0, 22), "> 05-Mar 09:07:02 RA0" + line.substr(21, 1)) << line;
    const int node = line[21] - '0';
    std::istringstream rest(line.substr(23));
    int i = -1;
    std::string filler;
    rest >> i >> filler;
    ASSERT_EQ(filler, std::string(static_cast<std::size_t>(40 + (i * 37 + node) % 200), static_cast<char>('a' + node))) << line;
    seen.insert(line.substr(21));
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kNodes * kLines));
}

// ---- The node activity file ----------------------------------------------------------------

class ActivityTest : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    MakeDir("bbs");
    Session().BbsDir = Text(DosDir("bbs"));
    Session().BbsConfigRecord.SetMultiLine(true);
    Session().LineNumber = 3;
  }
};

TEST_F(ActivityTest, OneLineCutTo70ReplacedByEachCall) {
  DoorSetActivity("Using a door created with Tuvo v3.00");
  EXPECT_EQ(FileBytes("bbs/UserDoes.3"), "Using a door created with Tuvo v3.00\r\n");
  DoorSetActivity(std::string(80, 'v'));
  EXPECT_EQ(FileBytes("bbs/UserDoes.3"), std::string(70, 'v') + "\r\n");
  ClearActivity();
  EXPECT_FALSE(FileExists("bbs/UserDoes.3"));
  ClearActivity();  // a missing file is fine
}

TEST_F(ActivityTest, OnlyOnAMultiLineBoardButAlwaysRemoved) {
  Session().BbsConfigRecord.SetMultiLine(false);
  DoorSetActivity("Veldran");
  EXPECT_FALSE(FileExists("bbs/UserDoes.3"));
  MakeFile("bbs/UserDoes.3", "left by an earlier run\r\n");
  ClearActivity();
  EXPECT_FALSE(FileExists("bbs/UserDoes.3"));
}

TEST_F(ActivityTest, TheActivityDirectoryOfConfigWins) {
  MakeDir("nodes");
  Session().BbsConfigRecord.SetActivityDir(DosPathOf(Path("nodes")));
  Session().LineNumber = 12;
  DoorSetActivity("Veldran");
  EXPECT_EQ(FileBytes("nodes/UserDoes.12"), "Veldran\r\n");
  EXPECT_EQ(ActivityFileName(), DosDir("nodes") + "UserDoes.12");
  Session().BbsConfigRecord.SetActivityDir(DosPathOf(Path("gone")));
  EXPECT_TRUE(RunAsProgram([] { DoorSetActivity("Veldran"); }).returned);
  EXPECT_TRUE(RunAsProgram(ClearActivity).returned);
}

TEST_F(ActivityTest, ALinkInTheActivityFilesPlaceLeavesItsTargetAlone) {
  MakeFile("target", "the sysop's file\r\n");
  std::filesystem::create_symlink(Path("target"), Path("bbs/UserDoes.3"));
  DoorSetActivity("Veldran");
  EXPECT_EQ(FileBytes("target"), "the sysop's file\r\n");
  ClearActivity();  // takes the link away, not what it names
  EXPECT_FALSE(FileExists("bbs/UserDoes.3"));
  EXPECT_EQ(FileBytes("target"), "the sysop's file\r\n");
}

TEST_F(ActivityTest, AFifoInTheActivityFilesPlaceHoldsNothing) {
  ASSERT_EQ(::mkfifo(Path("bbs/UserDoes.3").c_str(), 0600), 0);
  EXPECT_TRUE(RunAsProgram([] { DoorSetActivity("Veldran"); }).returned);  // no open that waits
}

TEST_F(LogFileTest, TheLogFollowsALinkAsTheSysopMeantIt) {
  MakeDir("logs");
  std::filesystem::create_symlink(Path("logs/RA.LOG"), Path("RA.LOG"));
  Session().BbsConfigRecord.SetLogFileName(DosPathOf(Path("RA.LOG")));
  DoorLog("Carrier lost.");
  EXPECT_NE(FileBytes("logs/RA.LOG").find("Carrier lost.\r\n"), std::string::npos);
}

}  // namespace
