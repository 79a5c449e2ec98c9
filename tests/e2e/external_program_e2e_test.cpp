// The real veldran runs the sysop's external chat program on Alt-C: the caller on one end of
// a socket pair, the sysop's screen a pseudo-terminal, both drawn by libvterm. The program is
// a script that records what it was given and talks to the caller.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/child_wait.h"
#include "platform/dos.h"
#include "support/door_session_files.h"
#include "support/pty_child.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vterm_test::Screen;

constexpr auto kTimeout = std::chrono::seconds(20);
constexpr std::size_t kExternalChatCmdAt = 2822;

// The chat program: records its arguments and the terminal's modes, writes on both sides,
// lowers the time left in EXITINFO.BBS to 7.
constexpr const char* kChatScript =
    "#!/bin/sh\n"
    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n"
    "stty -a > during.txt\n"
    "echo 'the chat program on the sysop side'\n"
    "printf 'hello caller from the chat\\r\\n' >&3\n"
    "printf '\\007\\000' | dd of=EXITINFO.BBS bs=1 seek=1293 conv=notrunc 2>/dev/null\n"
    "echo done > done.txt\n";

// Chat programs that would hold the node after the caller has gone: each writes the process
// ids it leaves running to pids.txt, the last line "started".
struct HoldingProgram {
  const char* name;
  const char* script;
};
constexpr HoldingProgram kHoldingPrograms[] = {
    {"deaf to signals", "trap '' HUP TERM INT\necho $$ > pids.txt\necho started >> pids.txt\n"
                        "while :; do sleep 1; done\n"},
    {"reads the gone caller's line", "echo $$ > pids.txt\necho started >> pids.txt\n"
                                     "trap '' HUP\nwhile :; do cat <&3 > /dev/null; done\n"},
    {"leaves a deaf child behind", "(trap '' HUP TERM; exec sleep 60) &\necho $! > pids.txt\n"
                                   "echo $$ >> pids.txt\necho started >> pids.txt\nwait\n"},
};

// A process that is there and not only waiting to be reaped by whoever inherited it.
bool StillRunning(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name_end = text.rfind(')');
  return name_end != std::string::npos && name_end + 2 < text.size() && text[name_end + 2] != 'Z';
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// What one step of the run sees and may do.
struct Sides {
  const Screen& caller;
  const Screen& sysop;
  int sysop_fd;    // the pseudo-terminal's master
  int& caller_fd;  // -1 once the caller hung up
};

// channel: "fd" (the line on descriptor 3, the sysop on standard input and output) or
// "stdio" (the line on standard input and output, the sysop on the controlling terminal).
class ExternalChatTest : public TempDirTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", Path("veldran"));
    MakeFile("VELDRAN.ANS", "\x1b[1;37mDemo picture\r\n");
    MakeFile("VELDRAN.PMT", "-> press a key <-\r\n");
    // A caller whose name would be two commands to a shell.
    MakeFile("EXITINFO.BBS", door_files::ExitInfo("Bob; touch x", 2400, 30));
    fs::copy_file(std::string(TUVO_SOURCE_DIR) + "/tests/fuzz/corpus/language_file_fuzz/small.ral",
                  Path("ENGLISH.RAL"));
    MakeFile("LASTCALL.BBS", "");
  }

  // The sysop's external chat program: a script here, run with the command line's rest.
  void UseChatProgram(const std::string& script, const std::string& parameters) const {
    MakeFile("chat.sh", script);
    ::chmod(Path("chat.sh").c_str(), 0755);
    std::string config = door_files::ConfigRa(DosPathOf(Path("TUVO.LOG")));
    const std::string command_line = Path("chat.sh") + " " + parameters;
    config[kExternalChatCmdAt] = static_cast<char>(command_line.size());
    config.replace(kExternalChatCmdAt + 1, command_line.size(), command_line);
    MakeFile("CONFIG.RA", config);
    MakeFile("MODEM.RA", door_files::ModemRa());
  }

  // Runs the door until it ends, calling step about every 20 ms; returns its exit code
  // (-1 when it did not end by itself).
  int RunDoor(const std::function<void(Sides)>& step) {
    const std::string channel = GetParam();
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    int master = -1;
    const pid_t pid = pty_test::ForkInPty(master);
    if (pid == 0) {
      ::close(pair[0]);
      if (channel == "stdio") {
        ::dup2(pair[1], 0);
        ::dup2(pair[1], 1);
        ::close(pair[1]);
        ::setenv("TUVO_FOSSIL", "stdio", 1);
      } else {
        if (pair[1] != 3) {
          ::dup2(pair[1], 3);
          ::close(pair[1]);
        }
        ::setenv("TUVO_FOSSIL", "fd:3+raw", 1);
      }
      ::setenv("RA", dir_.c_str(), 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("TUVO_CONSOLE");
      const std::string door = Path("veldran");
      ::execl(door.c_str(), door.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pair[1]);
    int caller_fd = pair[0];
    int status = -1;
    const auto deadline = Clock::now() + kTimeout;
    for (;;) {
      pollfd fds[2] = {{master, POLLIN, 0}, {caller_fd, POLLIN, 0}};
      ::poll(fds, caller_fd >= 0 ? 2 : 1, 20);
      char bytes[4096];
      if (fds[0].revents & POLLIN) {
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n > 0) sysop_.Feed(bytes, static_cast<std::size_t>(n));
      }
      if (caller_fd >= 0 && (fds[1].revents & POLLIN)) {
        const ssize_t n = ::read(caller_fd, bytes, sizeof bytes);
        if (n > 0) {
          caller_.Feed(bytes, static_cast<std::size_t>(n));
          caller_received_.append(bytes, static_cast<std::size_t>(n));
        }
      }
      // Files the program writes are looked at on every round, output or not.
      step(Sides{caller_, sysop_, master, caller_fd});
      int wait_status = 0;
      if (::waitpid(pid, &wait_status, WNOHANG) == pid) {
        status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        break;
      }
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "the door did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &wait_status, 0);
        break;
      }
    }
    ::close(master);
    if (caller_fd >= 0) ::close(caller_fd);
    return status;
  }

  std::vector<std::string> LogTexts() const {
    std::istringstream in(FileBytes("TUVO.LOG"));
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      texts.push_back(line.size() > 23 ? line.substr(23) : line);
    }
    return texts;
  }

  static bool AtPrompt(const Screen& s) { return s.Row(23).find("press a key") != std::string::npos; }

  std::string caller_received_;  // every byte the caller got
  Screen caller_{vterm_test::Input::kBytes};
  Screen sysop_{vterm_test::Input::kBytes};
};

TEST_P(ExternalChatTest, AltCRunsTheChatProgramWithTheCallersLineAndGivesTheScreenBack) {
  UseChatProgram(kChatScript, "*F *L");
  enum class Stage { kPicture, kChatRunning, kBack, kEnding } stage = Stage::kPicture;
  termios door_modes{}, modes_after{};
  bool screen_redrawn = false;
  const int status = RunDoor([&](Sides sides) {
    if (stage == Stage::kPicture && AtPrompt(sides.caller) && AtPrompt(sides.sysop)) {
      ASSERT_EQ(::tcgetattr(sides.sysop_fd, &door_modes), 0);
      ASSERT_EQ(::write(sides.sysop_fd, "\x1B" "c", 2), 2);  // Alt-C
      stage = Stage::kChatRunning;
    } else if (stage == Stage::kChatRunning && FileExists("done.txt")) {
      stage = Stage::kBack;
    } else if (stage == Stage::kBack && AtPrompt(sides.sysop) &&
               !sides.sysop.Shows("the chat program on the sysop side")) {
      screen_redrawn = sides.sysop.Shows("Demo picture");
      ASSERT_EQ(::tcgetattr(sides.sysop_fd, &modes_after), 0);
      ASSERT_EQ(::write(sides.caller_fd, " ", 1), 1);
      stage = Stage::kEnding;
    }
  });
  EXPECT_EQ(status, 0);
  ASSERT_EQ(stage, Stage::kEnding);
  EXPECT_EQ(FileBytes("args.txt"), "Bob;\ntouch\nx\n");
  EXPECT_FALSE(FileExists("x"));  // no shell ever saw the name
  // The program had the terminal in its normal modes, the door's raw modes only afterwards.
  const std::string during = FileBytes("during.txt");
  EXPECT_NE(during.find(" icanon"), std::string::npos) << during;
  EXPECT_NE(during.find(" echo "), std::string::npos) << during;
  // The program's words reached the caller; afterwards the caller's screen was painted again.
  EXPECT_NE(caller_received_.find("hello caller from the chat"), std::string::npos);
  EXPECT_FALSE(caller_.Shows("hello caller from the chat"));
  EXPECT_TRUE(caller_.Shows("Demo picture"));
  EXPECT_TRUE(SameModes(modes_after, door_modes));
  EXPECT_TRUE(screen_redrawn);
  EXPECT_EQ(door_files::TimeLeftOf(FileBytes("EXITINFO.BBS")), 7u);  // the program's change stood
  EXPECT_TRUE(LogTexts().empty());
}

TEST_P(ExternalChatTest, ACallerWhoHangsUpDuringTheProgramEndsItAndTheSessionWithinTheGrace) {
  for (const HoldingProgram& program : kHoldingPrograms) {
    SCOPED_TRACE(program.name);
    std::filesystem::remove(Path("pids.txt"));
    std::filesystem::remove(Path("TUVO.LOG"));
    MakeFile("EXITINFO.BBS", door_files::ExitInfo("Bob; touch x", 2400, 30));
    UseChatProgram(std::string("#!/bin/sh\n") + program.script, "");
    bool chat_started = false, hung_up = false;
    Clock::time_point hang_up_at{};
    std::vector<pid_t> left;
    const int status = RunDoor([&](Sides sides) {
      if (!chat_started && AtPrompt(sides.caller) && AtPrompt(sides.sysop)) {
        ASSERT_EQ(::write(sides.sysop_fd, "\x1B" "c", 2), 2);
        chat_started = true;
      } else if (chat_started && !hung_up && FileBytes("pids.txt").ends_with("started\n")) {
        std::istringstream pids(FileBytes("pids.txt"));
        for (pid_t pid = 0; pids >> pid;) left.push_back(pid);
        ::close(sides.caller_fd);
        sides.caller_fd = -1;
        hung_up = true;
        hang_up_at = Clock::now();
      }
    });
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(hung_up);
    // SIGHUP at the hang-up, SIGKILL after the grace, the door's end within a second.
    EXPECT_LT(Clock::now() - hang_up_at, std::chrono::milliseconds(kChildGraceMs + 1000));
    EXPECT_EQ(LogTexts(), std::vector<std::string>{"Carrier lost."});
    EXPECT_EQ(door_files::TimeLeftOf(FileBytes("EXITINFO.BBS")), 30u);
    ASSERT_FALSE(left.empty());
    for (pid_t pid : left) EXPECT_FALSE(StillRunning(pid)) << "process " << pid << " of the program is still there";
  }
}

INSTANTIATE_TEST_SUITE_P(Channels, ExternalChatTest, ::testing::Values("fd", "stdio"));

}  // namespace
