// The real veldran in a local session with no terminal at all (TUVO_CONSOLE=none, no
// caller's line): a terminate, hang-up or interrupt request still ends the session through
// the door's end, as every other end does. Started from a terminal with its standard output
// piped, it says once that the sysop's screen needs a terminal and runs as without one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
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

  // Standard files: /dev/null unless given; TUVO_CONSOLE=none unless a console is asked for.
  pid_t StartDoor(int in = -1, int out = -1, int err = -1, bool console_none = true) const {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::chdir(board_.c_str());  // a multi-line board starts its doors where the drop files are
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(in >= 0 ? in : null, 0);
      ::dup2(out >= 0 ? out : null, 1);
      ::dup2(err >= 0 ? err : null, 2);
      ::setenv("RA", board_.c_str(), 1);
      if (console_none)
        ::setenv("TUVO_CONSOLE", "none", 1);
      else
        ::unsetenv("TUVO_CONSOLE");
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

// What is left to read on a pipe whose writers have all gone.
std::string ReadAll(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

TEST_F(VeldranSignalTest, APipedStandardOutputIsNoScreenAndTheDoorSaysSoOnce) {
  const int keyboard = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(keyboard, 0);
  ASSERT_EQ(::grantpt(keyboard), 0);
  ASSERT_EQ(::unlockpt(keyboard), 0);
  const int terminal = ::open(::ptsname(keyboard), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  int out[2], err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  const pid_t pid = StartDoor(terminal, out[1], err[1], false);
  ASSERT_GT(pid, 0);
  ::close(terminal);
  ::close(out[1]);
  ::close(err[1]);
  ASSERT_TRUE(WaitForActivity(pid));
  ::kill(pid, SIGTERM);
  EXPECT_EQ(WaitForEnd(pid), 0);
  const std::string said = ReadAll(err[0]);
  const std::string line = "veldran: the sysop's screen needs a terminal, and standard output is not one: "
                           "the door runs without it (as with TUVO_CONSOLE=none)\n";
  EXPECT_EQ(said, line);
  EXPECT_EQ(ReadAll(out[0]), "");  // nothing of the screen reached the pipe
  EXPECT_FALSE(FileExists("board/UserDoes.1"));
  ::close(out[0]);
  ::close(err[0]);
  ::close(keyboard);
}

}  // namespace
