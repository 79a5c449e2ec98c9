// The real veldran program in a pseudo-terminal: a copy of the binary in a board directory
// (the door finds its files beside its own executable), the terminal's output drawn by
// libvterm, keys typed into the terminal.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr auto kTimeout = std::chrono::seconds(20);

// The program's terminal as libvterm draws it.
class Terminal {
 public:
  Terminal() : vt_(vterm_new(kRows, kColumns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void Feed(const char* bytes, std::size_t n) { vterm_input_write(vt_, bytes, n); }
  // Row 1-based, as UTF-8.
  std::string Row(int row) const {
    std::string text(kColumns * 4, '\0');
    const VTermRect rect{row - 1, row, 0, kColumns};
    text.resize(vterm_screen_get_text(screen_, text.data(), text.size(), rect));
    return text;
  }
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= kRows; ++row)
      if (Row(row).find(text) != std::string::npos) return true;
    return false;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

class VeldranProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    door_ = Path("veldran");
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
    MakeFile("VELDRAN.ANS", "Demo picture\r\n");
    MakeFile("VELDRAN.PMT", "-> press a key <-\r\n<- press a key ->\r\n");
  }

  // Runs the door with one parameter (none when empty) until it ends; step is called with
  // the terminal whenever output arrived and may type keys. Returns the exit status.
  int Run(const std::string& param, const std::function<void(const Terminal&, int fd)>& step = {}) {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      ::setenv("RA", dir_.c_str(), 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("TUVO_CONSOLE");
      if (param.empty())
        ::execl(door_.c_str(), door_.c_str(), static_cast<char*>(nullptr));
      else
        ::execl(door_.c_str(), door_.c_str(), param.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    EXPECT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    int status = -1;
    bool ended = false;
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char bytes[4096];
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n > 0) {
          terminal_.Feed(bytes, static_cast<std::size_t>(n));
          if (step && !ended) step(terminal_, master);
          continue;
        }
        if (ended || n < 0) break;  // EIO: the program and its terminal are gone
      }
      if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) ended = true;
      else if (ended) break;
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the door did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ended = true;
        break;
      }
    }
    if (!ended) ::waitpid(pid, &status, 0);
    ::close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  void WriteCallers(const std::vector<std::string>& names) const {
    std::string bytes;
    for (const auto& name : names) {
      std::string record(118, '\0');
      record[37] = static_cast<char>(name.size());
      record.replace(38, name.size(), name);
      record[73] = 4;
      record.replace(74, 4, "Oslo");
      record[99] = 0x60;  // 2400
      record[100] = 0x09;
      bytes += record;
    }
    MakeFile("LASTCALL.BBS", bytes);
  }

  std::string door_;
  Terminal terminal_;
};

TEST_F(VeldranProgramTest, MissingFilesLeaveTheirMessageOnTheScreen) {
  fs::remove(Path("VELDRAN.PMT"));
  EXPECT_EQ(Run(""), 0);
  EXPECT_TRUE(terminal_.Shows("veldran.pmt not found!"));
}

TEST_F(VeldranProgramTest, HelpAsksForTheFilesFirst) {
  EXPECT_EQ(Run("/?"), 0);
  EXPECT_TRUE(terminal_.Shows("use NOLOCAL as the first parameter."));
  EXPECT_TRUE(terminal_.Shows("Like This: C:\\VELDRAN\\VELDRAN.EXE NOLOCAL *M"));

  fs::remove(Path("VELDRAN.ANS"));
  EXPECT_EQ(Run("/?"), 0);
  EXPECT_TRUE(terminal_.Shows("veldran.ans not found!"));
}

TEST_F(VeldranProgramTest, NoLastCallersFileEndsWithErrorlevelTwo) {
  EXPECT_EQ(Run(""), 2);
  EXPECT_TRUE(terminal_.Shows("Veldran - Coded By Dorvel"));
}

TEST_F(VeldranProgramTest, AKeyEndsTheAnimationAndTheCreditsFollow) {
  WriteCallers({"Older Caller", "Newest Caller"});
  bool typed = false;
  const int status = Run("", [&](const Terminal& screen, int fd) {
    if (!typed && screen.Row(23).find("press a key") != std::string::npos) {
      typed = ::write(fd, " ", 1) == 1;
    }
  });
  EXPECT_TRUE(typed);
  EXPECT_EQ(status, 0);
  EXPECT_NE(terminal_.Row(11).find("Newest Caller"), std::string::npos) << terminal_.Row(11);
  EXPECT_NE(terminal_.Row(12).find("Older Caller"), std::string::npos) << terminal_.Row(12);
  EXPECT_NE(terminal_.Row(7).find("Ansi By Tamsk"), std::string::npos) << terminal_.Row(7);
}

}  // namespace
