// The real veldran in a local session with no terminal at all (TUVO_CONSOLE=none, no
// caller's line): a terminate, hang-up or interrupt request still ends the session through
// the door's end, as every other end does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(20);

class VeldranSignalTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    board_ = Path("board");
    const std::string command = std::string("'") + TUVO_BINARY_DIR + "/tools/mkboard' '" +
                                TUVO_SOURCE_DIR + "/demo/board.txt' '" + board_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    door_ = board_ + "/doors/veldran/veldran";
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
    record_ = FileBytes("board/EXITINFO.BBS");
  }

  pid_t StartDoor() const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::chdir(board_.c_str());  // a multi-line board starts its doors where the drop files are
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::setenv("RA", board_.c_str(), 1);
      ::setenv("TUVO_CONSOLE", "none", 1);
      ::unsetenv("TUVO_FOSSIL");
      ::execl(door_.c_str(), door_.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    return pid;
  }

  // True once the door has announced itself to the other nodes (it is then in its prompt
  // animation); false when it ended or the time ran out first.
  bool WaitForActivity(pid_t pid) const {
    const auto deadline = Clock::now() + kTimeout;
    while (Clock::now() < deadline) {
      if (FileBytes("board/UserDoes.1") == "Veldran\r\n") return true;
      if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // The exit status, or -1 (the door killed) when it did not end in time or died of a signal.
  static int WaitForEnd(pid_t pid) {
    const auto deadline = Clock::now() + kTimeout;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
      if (Clock::now() > deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string board_;
  std::string door_;
  std::string record_;
};

TEST_F(VeldranSignalTest, EverySignalEndsALocalSessionWithoutAConsoleInOrder) {
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    MakeFile("board/EXITINFO.BBS", record_);
    const pid_t pid = StartDoor();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForActivity(pid));
    ::kill(pid, sig);
    EXPECT_EQ(WaitForEnd(pid), 0);
    EXPECT_FALSE(FileExists("board/UserDoes.1"));
    const std::string written_back = FileBytes("board/EXITINFO.BBS");
    EXPECT_EQ(written_back.size(), record_.size());
    EXPECT_TRUE(written_back != record_);  // written back with the time of its end
  }
}

}  // namespace
