// The console in a real pseudo-terminal: whatever way the program ends, the terminal's
// modes come back, the cursor is shown, the colours are reset, and what was drawn stays.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "testing/clean_state_test.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGenerousTimeout = std::chrono::seconds(20);

class ProbeInPty : public CleanStateTest {
 protected:
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    CleanStateTest::TearDown();
  }

  // console: TUVO_CONSOLE for the probe; away: its standard input and output go elsewhere,
  // as when a board has the caller on them.
  void Start(std::vector<std::string> args = {}, const char* console = nullptr, bool away = false) {
    winsize size{};
    size.ws_row = 30;  // larger than the PC screen: only its top left is used
    size.ws_col = 100;
    const std::string path = std::string(TUVO_BINARY_DIR) + "/tests/console_probe";
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      unsetenv("TUVO_CONSOLE");
      if (console != nullptr) setenv("TUVO_CONSOLE", console, 1);
      if (away) {
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
      }
      unsetenv("COLORTERM");
      std::vector<char*> argv{const_cast<char*>(path.c_str())};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(path.c_str(), argv.data());
      _exit(127);
    }
  }

  // Reads what the probe draws until text shows up (true) or the probe ends (false).
  bool ReadUntil(std::string_view text) {
    const auto deadline = Clock::now() + kGenerousTimeout;
    while (output_.find(text) == std::string::npos) {
      if (Clock::now() > deadline || !ReadSome(deadline)) return false;
    }
    return true;
  }

  // Reads to the end of the output, then the probe's wait status (-1 on a timeout).
  int Finish() {
    const auto deadline = Clock::now() + kGenerousTimeout;
    while (Clock::now() < deadline && ReadSome(deadline)) {
    }
    int status = 0;
    while (Clock::now() < deadline) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      poll(nullptr, 0, 10);
    }
    return -1;
  }

  bool ReadSome(Clock::time_point deadline) {
    pollfd p{master_, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) return false;
    char bytes[4096];
    const ssize_t n = read(master_, bytes, sizeof bytes);
    if (n <= 0) return false;  // EIO: the probe's side is closed
    output_.append(bytes, static_cast<std::size_t>(n));
    return true;
  }

  tcflag_t LocalModes() {
    termios modes{};
    EXPECT_EQ(tcgetattr(master_, &modes), 0);
    return modes.c_lflag;
  }

  void SendKeys(std::string_view keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // The terminal given back: modes, default colours after the last drawing, cursor shown.
  void ExpectRestored() {
    const tcflag_t modes = LocalModes();
    EXPECT_TRUE(modes & ICANON);
    EXPECT_TRUE(modes & ECHO);
    EXPECT_NE(output_.find("PROBE DRAWN"), std::string::npos);
    EXPECT_NE(output_.find("size 100x30"), std::string::npos);
    const std::size_t last_drawn = output_.rfind("probe waiting");
    ASSERT_NE(last_drawn, std::string::npos);
    const std::size_t reset = output_.rfind("\x1B[0m");
    ASSERT_NE(reset, std::string::npos);
    EXPECT_GT(reset, last_drawn);
    EXPECT_TRUE(output_.ends_with("\x1B[?25h")) << testing::PrintToString(output_.substr(output_.size() - 40));
  }

  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

TEST_F(ProbeInPty, SignalsEndTheProgramInOrder) {
  struct Case {
    const char* name;
    int signal_number;        // sent with kill, or 0
    std::string_view typed;   // typed on the terminal
  };
  const Case cases[] = {
      {"SIGTERM", SIGTERM, ""},
      {"SIGHUP", SIGHUP, ""},
      {"Ctrl-C", 0, "\x03"},  // break checking is on: the terminal sends SIGINT
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    output_.clear();
    Start();
    ASSERT_TRUE(ReadUntil("probe waiting")) << output_;
    const tcflag_t raw = LocalModes();
    EXPECT_FALSE(raw & ICANON);
    EXPECT_FALSE(raw & ECHO);
    EXPECT_TRUE(raw & ISIG);
    if (c.signal_number != 0) kill(pid_, c.signal_number);
    if (!c.typed.empty()) SendKeys(c.typed);
    const int status = Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(output_.find("key"), std::string::npos);
    ExpectRestored();
    close(master_);
    master_ = -1;
  }
}

TEST_F(ProbeInPty, WithoutBreakCheckingCtrlCIsAKey) {
  Start({"nobreak"});
  ASSERT_TRUE(ReadUntil("probe waiting")) << output_;
  EXPECT_FALSE(LocalModes() & ISIG);
  SendKeys("\x03");
  const int status = Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(output_.find("key 03"), std::string::npos) << output_;
  ExpectRestored();
}

TEST_F(ProbeInPty, KeysEndTheProgramNormally) {
  struct Case {
    std::string_view keys;
    std::string_view shown;
  };
  const Case cases[] = {
      {"q", "key 71"},
      {"\x1B[A", "key 00 48"},
      {"\x1B", "key 1B"},  // a lone ESC, after the escape wait
      {"\x1B" "x", "key 00 2D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.keys)));
    output_.clear();
    Start();
    ASSERT_TRUE(ReadUntil("probe waiting")) << output_;
    SendKeys(c.keys);
    const int status = Finish();
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(output_.find(c.shown), std::string::npos) << output_;
    ExpectRestored();
    close(master_);
    master_ = -1;
  }
}

TEST_F(ProbeInPty, ControllingTerminalWhenStandardOutputIsElsewhere) {
  Start({}, "tty", true);
  ASSERT_TRUE(ReadUntil("probe waiting")) << output_;
  SendKeys("\x1B[21~");
  const int status = Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(output_.find("key 00 44"), std::string::npos) << output_;
  ExpectRestored();
}

TEST_F(ProbeInPty, ControllingTerminalThatIsStandardOutputIsNotDrawnOn) {
  Start({}, "tty");
  ASSERT_TRUE(ReadUntil("probe without console")) << output_;
  kill(pid_, SIGTERM);
  const int status = Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(output_.find("PROBE DRAWN"), std::string::npos) << output_;
}

TEST_F(ProbeInPty, ExitPastTheRunTimeRestoresTheTerminal) {
  Start({"exit"});
  ASSERT_TRUE(ReadUntil("probe waiting")) << output_;
  SendKeys("k");
  const int status = Finish();
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7);
  ExpectRestored();
}

TEST_F(ProbeInPty, AbortAndTerminateRestoreTheTerminalBeforeDying) {
  for (const char* way : {"abort", "terminate"}) {
    SCOPED_TRACE(way);
    output_.clear();
    Start({way});
    ASSERT_TRUE(ReadUntil("probe waiting")) << output_;
    SendKeys("k");
    const int status = Finish();
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
    const tcflag_t modes = LocalModes();
    EXPECT_TRUE(modes & ICANON);
    EXPECT_TRUE(modes & ECHO);
    const std::size_t drawn = output_.find("key 6B");
    ASSERT_NE(drawn, std::string::npos) << output_;
    // The cursor shown after the last drawing (the run time may still print its message).
    const std::size_t shown = output_.rfind("\x1B[?25h");
    ASSERT_NE(shown, std::string::npos);
    EXPECT_GT(shown, drawn);
    close(master_);
    master_ = -1;
  }
}

}  // namespace
