// tuvo-lastcall on a board whose doors run meanwhile: what callers put in their names, doors
// reading LASTCALL.BBS while the tool replaces it, and the tool ended by a signal at any
// moment.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "doorkit/session/language_record.h"
#include "platform/dos.h"
#include "support/door_session_files.h"
#include "support/program_run.h"
#include "support/remote_door_board.h"

namespace {

namespace fs = std::filesystem;
using pty_test::ProgramRun;

const std::string kTool = std::string(TUVO_BINARY_DIR) + "/tools/tuvo-lastcall";

class LastCallBesideDoorsTest : public RemoteDoorBoard {
 protected:
  void SetUp() override {
    RemoteDoorBoard::SetUp();
    // A language the caller's record names, so that no session waits for the fall-back's
    // second: a few hundred of them run here.
    LanguageRecordImage english;
    english.SetName("English");
    english.SetRalPath(DosPathOf(Path("ENGLISH.RAL")));
    MakeFile("LANGUAGE.RA", std::string(reinterpret_cast<const char*>(english.data()), english.kSize));
  }

  // The tool as the board's logon event runs it, arguments exactly as given (no shell).
  int RunTool(const std::vector<std::string>& arguments, const std::vector<std::string>& before = {}) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("RA", dir_.c_str(), 1);
      if (!before.empty()) {  // the leak checker of a sanitizer build cannot run under ptrace
        const char* options = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(options ? options : "") + ":detect_leaks=0").c_str(), 1);
      }
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO), ::dup2(null, STDERR_FILENO);
      std::vector<std::string> words = before;
      words.push_back(kTool);
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& word : words) argv.push_back(word.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // One door session with a caller who hangs up once the list is drawn (or presses a key).
  std::unique_ptr<ProgramRun> RunDoor(bool hang_up) const {
    pty_test::RunOptions options;
    options.program = Path("veldran");
    options.env = {{"RA", dir_}};
    options.caller = pty_test::CallerLine::kFd;
    options.sysop_input = vterm_test::Input::kBytes;
    options.timeout = std::chrono::seconds(20);
    bool acted = false;
    return pty_test::RunProgram(options, [&](ProgramRun& door) {
      if (acted || !door.HasCaller() || door.Received().find("press a key") == std::string::npos) return;
      acted = true;
      if (hang_up)
        door.HangUp();
      else
        door.CallerTypes(" ");
    });
  }

  std::vector<std::string> TempFiles() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_))
      if (entry.path().filename().string().ends_with(".tmp")) found.push_back(entry.path().filename().string());
    return found;
  }
};

// ^K X in a caller's name hung up every later caller who saw it in the list; ^A waited for
// Enter and ^W paused. The tool stores them visibly, and the next caller's session ends as
// always, on a key, with nothing in the log.
TEST_F(LastCallBesideDoorsTest, ANameWithControlCodesIsShownHarmlesslyToTheNextCaller) {
  MakeFile("LASTCALL.BBS");
  ASSERT_EQ(RunTool({"logon", "--name", "Bob\x0BX\x01\x17", "--location", "Oslo\x0B" "X", "--speed", "2400"}), 0);
  const auto run = RunDoor(false);
  EXPECT_EQ(run->Status(), 0);
  EXPECT_TRUE(run->Caller().Shows("Bob^KX^A^W")) << run->Caller().Row(11);
  EXPECT_TRUE(run->Caller().Shows("Oslo^KX"));
  EXPECT_TRUE(run->Caller().Shows("Ansi By Tamsk"));  // the credits: the caller's key ended it
  EXPECT_EQ(FileBytes("TUVO.LOG"), "");
}

// Doors read LASTCALL.BBS (deny write) while two nodes' logon events replace it again and
// again: no session ends with run-time error 5, and no node's record is lost.
TEST_F(LastCallBesideDoorsTest, DoorsReadingWhileTheToolUpdatesNeverEndWithError5) {
  constexpr int kSessions = 300;
  struct Updater {
    pid_t pid = -1;
    int stop = -1, result = -1;
  };
  std::vector<Updater> updaters;
  for (const char* node : {"1", "2"}) {
    int stop[2], result[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(result), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(stop[1]), ::close(result[0]);
      int written = 0, refused = 0;
      for (pollfd p{stop[0], POLLIN, 0}; ::poll(&p, 1, 0) == 0;) {
        const std::string name = std::string("Node ") + node + " caller " + std::to_string(written + refused);
        (RunTool({"logon", "--keep", "100000", "--node", node, "--name", name}) == 0 ? written : refused)++;
      }
      const std::string counts = std::to_string(written) + " " + std::to_string(refused);
      (void)!::write(result[1], counts.data(), counts.size());
      ::_exit(0);
    }
    ::close(stop[0]), ::close(result[1]);
    updaters.push_back({pid, stop[1], result[0]});
  }

  std::map<int, int> statuses;
  for (int session = 0; session < kSessions; ++session) ++statuses[RunDoor(true)->Status()];

  int written = 0, refused = 0;
  for (const Updater& u : updaters) {
    (void)!::write(u.stop, "x", 1);  // not a close: the other updater holds this pipe too
    ::close(u.stop);
    char counts[64] = {};
    const ssize_t n = ::read(u.result, counts, sizeof counts - 1);
    ::close(u.result);
    ::waitpid(u.pid, nullptr, 0);
    ASSERT_GT(n, 0);
    int w = 0, r = 0;
    std::istringstream(counts) >> w >> r;
    written += w, refused += r;
  }
  EXPECT_EQ(statuses[0], kSessions) << "errorlevel 5: " << statuses[5];
  EXPECT_EQ(door_files::LogTexts(FileBytes("TUVO.LOG")),
            std::vector<std::string>(static_cast<std::size_t>(statuses[0]), "Carrier lost."));
  EXPECT_GT(written, 0);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(FileBytes("LASTCALL.BBS").size(), static_cast<std::size_t>(2 + written) * 118);
  EXPECT_TRUE(TempFiles().empty());
}

// The tool ended by SIGTERM, SIGHUP or SIGINT (in turn) at each of its system calls: it leaves
// no temporary file behind, LASTCALL.BBS is whole records, and the next run writes its record.
// Calls that only map memory are left out: a signal there is one at the next call that does
// something.
TEST_F(LastCallBesideDoorsTest, EndedBySignalsAtEachSystemCallItLeavesNothingInTheWay) {
  if (::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs strace";
  MakeFile("LASTCALL.BBS");
  // Every system call of one run, by name, and how often it comes.
  ASSERT_EQ(RunTool({"logon", "--name", "Counted"}, {"strace", "-e", "trace=!%memory", "-o", Path("calls.txt")}), 0);
  std::map<std::string, int> calls;
  std::ifstream trace(Path("calls.txt"));
  for (std::string line; std::getline(trace, line);) {
    const std::size_t paren = line.find('(');
    if (paren != std::string::npos && paren > 0 && std::islower(static_cast<unsigned char>(line[0])))
      ++calls[line.substr(0, paren)];
  }
  ASSERT_TRUE(calls.count("rename") == 1 || calls.count("renameat") == 1) << "no rename seen";

  const std::string signals[] = {"TERM", "HUP", "INT"};
  int killed = 0, turn = 0;
  for (const auto& [name, count] : calls)
    for (int nth = 1; nth <= count; ++nth) {
      const std::string& signal = signals[turn++ % 3];
      const std::string at = name + " #" + std::to_string(nth) + " SIG" + signal;
      const int status = RunTool({"logon", "--keep", "100000", "--name", "Killed"},
                                 {"strace", "-o", "/dev/null", "-e",
                                  "inject=" + name + ":signal=" + signal + ":when=" + std::to_string(nth)});
      killed += status > 128;
      ASSERT_EQ(TempFiles(), std::vector<std::string>{}) << at;
      const std::string file = FileBytes("LASTCALL.BBS");
      ASSERT_EQ(file.size() % 118, 0u) << at;
      ASSERT_EQ(RunTool({"logon", "--keep", "100000", "--name", "Next"}), 0) << at;
      ASSERT_EQ(FileBytes("LASTCALL.BBS").size(), file.size() + 118) << at;
    }
  EXPECT_GT(killed, 0);
}

}  // namespace
