// Start-up failures where the sysop looks: the real veldran as Linux boards run it, the
// caller's socket on standard input and output and no terminal at all. Whatever stops the
// start (the door's own files, the drop file, the configuration, the caller's line) is told
// on standard error and in the log, and the caller gets nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(20);

struct DoorRun {
  int status = -1;
  std::string received;  // what the caller got
  std::string errors;    // standard error
};

class VeldranStartupFailureTest : public TempDirTest {
 protected:
  // A board from a demo description with one line replaced; the door in door_dir.
  void WriteBoard(const std::string& description, const std::string& from = {}, const std::string& to = {},
                  const std::string& door_dir = "doors/veldran") {
    fs::remove_all(Path("board"));
    fs::remove_all(Path("desc"));
    const fs::path demo = fs::path(TUVO_SOURCE_DIR) / "demo";
    fs::copy(demo, Path("desc"));
    std::ifstream in(demo / description);
    std::string text;
    for (std::string line; std::getline(in, line);) {
      if (line == "door-dir doors/veldran") line = "door-dir " + door_dir;
      text += (line == from ? to : line) + "\n";
    }
    std::ofstream(Path("desc/" + description)) << text;
    const std::string command = std::string("'") + TUVO_BINARY_DIR + "/tools/mkboard' '" + Path("desc/" + description) +
                                "' '" + Path("board") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    door_ = Path("board/" + door_dir + "/veldran");
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
  }
  // A board of today without RemoteAccess's files: the door, its picture and prompt, and the
  // drop file the board left.
  void WriteDropFileBoard(const std::string& name, const std::string& content) {
    fs::remove_all(Path("board"));
    fs::create_directories(Path("board"));
    std::ofstream(Path("board/VELDRAN.ANS")) << "Today's board\r\n";
    std::ofstream(Path("board/VELDRAN.PMT")) << "press a key\r\n";
    std::ofstream(Path("board/LASTCALL.BBS"));
    std::ofstream(Path("board/" + name), std::ios::binary) << content;
    door_ = Path("board/veldran");
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
  }

  // The demo RemoteAccess board with a remote caller at 38400.
  void WriteRemoteBoard() { WriteBoard("board.txt", "exitinfo BaudRate = 0", "exitinfo BaudRate = 38400"); }

  // Runs the door in the board directory with the caller on standard input and output
  // (unless fossil names another channel) and no controlling terminal.
  // stderr_is_caller: standard error is the caller's socket too, as some boards start doors.
  // stdio_is_caller false: standard input and output are /dev/null, as for a daemon; env is
  // set in the door's environment besides.
  DoorRun RunDoor(const std::string& fossil = "stdio", bool dorinfo_board = false, bool stderr_is_caller = false,
                  bool stdio_is_caller = true, const std::vector<std::pair<std::string, std::string>>& env = {}) {
    int pair[2], errors[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    EXPECT_EQ(::pipe(errors), 0);
    const std::string board = Path("board");
    const std::string door = door_;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setsid();  // no terminal: the sysop's screen goes nowhere
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(stdio_is_caller ? pair[1] : null, 0);
      ::dup2(stdio_is_caller ? pair[1] : null, 1);
      ::dup2(stderr_is_caller ? pair[1] : errors[1], 2);
      ::close(pair[0]);
      ::close(errors[0]);
      if (::chdir(board.c_str()) != 0) ::_exit(126);
      ::setenv("RA", board.c_str(), 1);
      ::setenv("TUVO_FOSSIL", fossil.c_str(), 1);
      ::unsetenv("TUVO_CONSOLE");
      ::unsetenv("DORNODE");
      ::unsetenv("DORINFO");
      ::unsetenv("DOOR32");
      ::unsetenv("LISTEN_PID");
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      if (dorinfo_board) {
        ::setenv("DORNODE", "2", 1);
        ::setenv("DORINFO", "DORINFO1.DEF", 1);
      }
      ::execl(door.c_str(), door.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pair[1]);
    ::close(errors[1]);
    DoorRun run;
    const auto deadline = Clock::now() + kTimeout;
    int open = 2;
    pollfd fds[2] = {{pair[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
    while (open > 0 && Clock::now() < deadline) {
      if (::poll(fds, 2, 100) <= 0) continue;
      for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
        char bytes[4096];
        const ssize_t n = ::read(fds[i].fd, bytes, sizeof bytes);
        if (n > 0) {
          (i == 0 ? run.received : run.errors).append(bytes, static_cast<std::size_t>(n));
        } else {
          ::close(fds[i].fd);
          fds[i].fd = -1;
          --open;
        }
      }
    }
    if (open > 0) {
      ADD_FAILURE() << "the door did not end";
      ::kill(pid, SIGKILL);
    }
    for (const pollfd& p : fds)
      if (p.fd >= 0) ::close(p.fd);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  std::string door_;

  static bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

TEST_F(VeldranStartupFailureTest, EachFailureIsToldOnStandardErrorAndInTheLogNotToTheCaller) {
  struct Case {
    const char* what;
    const char* remove;  // in the board
    const char* text;    // on standard error and in the log (UTF-8 here)
    const char* log;     // in the board
  };
  const Case cases[] = {
      {"the door's prompt", "doors/veldran/VELDRAN.PMT", "veldran.pmt not found!", "doors/veldran/TUVO.LOG"},
      {"the door's picture", "doors/veldran/VELDRAN.ANS", "veldran.ans not found!", "doors/veldran/TUVO.LOG"},
      {"the configuration", "CONFIG.RA", "■ NO BBS SYSTEM DETECTED. Halting!", "doors/veldran/TUVO.LOG"},
      {"the drop file", "EXITINFO.BBS", "■ Error opening EXITINFO.BBS!", "RA.LOG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteRemoteBoard();
    fs::remove(Path("board/" + std::string(c.remove)));
    const DoorRun run = RunDoor();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.received, "");
    EXPECT_EQ(run.errors, std::string("veldran: ") + c.text + "\n");
    const std::string log = FileBytes("board/" + std::string(c.log));
    // The log is code page 437: the texts past their bullet.
    const std::string text = c.text;
    EXPECT_TRUE(Contains(log, text.substr(text.rfind("■ ") == 0 ? 4 : 0) + "\r\n")) << log;
  }
}

TEST_F(VeldranStartupFailureTest, TheChannelFailureNamesTheChannelAndTheReason) {
  // A port nobody listens on.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  ::close(probe);

  struct Case {
    std::string fossil;
    std::string reason;
  };
  const Case cases[] = {
      {"connect:127.0.0.1:" + port, "TUVO_FOSSIL=connect:127.0.0.1:" + port + ": connect 127.0.0.1:" + port + ": connection refused"},
      {Path("no-such-port"), "TUVO_FOSSIL=" + Path("no-such-port") + ": " + Path("no-such-port") + ": no such file or directory"},
      {"fd:77", "TUVO_FOSSIL=fd:77: descriptor 77: bad file descriptor"},
      {"carrier-pigeon", "TUVO_FOSSIL=carrier-pigeon: names no channel"},
  };
  WriteRemoteBoard();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fossil);
    fs::remove(Path("board/RA.LOG"));
    const DoorRun run = RunDoor(c.fossil);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.received, "");
    const std::string line = "Unable to initialize fossil driver!! (" + c.reason + ")";
    EXPECT_EQ(run.errors, "veldran: " + line + "\n");
    EXPECT_TRUE(Contains(FileBytes("board/RA.LOG"), " " + line + "\r\n")) << FileBytes("board/RA.LOG");
  }
}

TEST_F(VeldranStartupFailureTest, EachUnusableDropFileOfTodaysBoardsIsToldOnStandardErrorAndInTheLog) {
  const std::string door32_tail = "\r\n38400\r\nMystic 1.12\r\n3\r\nAnna Berg\r\nNightOwl\r\n20\r\n60\r\n1\r\n1\r\n";
  const struct Case {
    const char* what;
    const char* file;
    std::string content;
    bool stdio_is_caller;
    std::vector<std::pair<std::string, std::string>> env;
    std::vector<std::string> lines;  // on standard error and (past "■ ") in the log
  } cases[] = {
      {"an empty DOOR32.SYS", "door32.sys", "", true, {}, {"■ DOOR32.SYS is empty!"}},
      {"a byte-order mark and nothing more", "DOOR32.SYS", "\xEF\xBB\xBF\r\n", true, {}, {"■ DOOR32.SYS is empty!"}},
      {"an unknown comm type", "door32.sys", "7\r\n3" + door32_tail, true, {},
       {"■ Unknown comm type in DOOR32.SYS (line 1: 0 local, 1 serial, 2 telnet)!"}},
      {"no name", "door32.sys", "2\r\n3\r\n38400\r\nMystic\r\n3\r\n\r\n\r\n20\r\n", true, {},
       {"■ DOOR32.SYS names no caller (lines 6 and 7)!"}},
      {"a handle that is not open", "door32.sys", "2\r\n77" + door32_tail, false, {},
       {"■ DOOR32.SYS handle 77 is not a socket or a terminal!"}},
      {"no handle and no line on standard input and output", "door32.sys", "2\r\n-1" + door32_tail, false, {},
       {"■ No comm handle in DOOR32.SYS (line 2)!"}},
      {"DOOR32 naming a file the board did not leave", "door32.sys", "2\r\n3" + door32_tail, true,
       {{"DOOR32", Path("node9/door32.sys")}},
       {"■ Error opening DOOR32.SYS! (" + Path("node9/door32.sys") + ")",
        "■ Tuvo requires either EXITINFO.BBS (RA), DORINFO?.DEF or DOOR32.SYS!"}},
      {"a DOOR.SYS of one line", "DOOR.SYS", "COM0:\r\n", true, {}, {"■ DOOR.SYS names no caller (lines 10 and 36)!"}},
      {"a DOOR.SYS of binary garbage", "door.sys", std::string("\x00\xFF\x1B[2J\x07\x01", 7), true, {},
       {"■ DOOR.SYS names no caller (lines 10 and 36)!"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteDropFileBoard(c.file, c.content);
    const DoorRun run = RunDoor("", false, false, c.stdio_is_caller, c.env);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.received, "");
    std::string errors;
    for (const std::string& line : c.lines) errors += "veldran: " + line + "\n";
    EXPECT_EQ(run.errors, errors);
    const std::string log = FileBytes("board/TUVO.LOG");
    for (const std::string& line : c.lines) EXPECT_TRUE(Contains(log, line.substr(4) + "\r\n")) << log;
  }
}

// A board that gives the caller all three standard descriptors: the messages stay off the
// line (the log still has them).
TEST_F(VeldranStartupFailureTest, StandardErrorOnTheCallersLineGetsNothing) {
  WriteRemoteBoard();
  fs::remove(Path("board/EXITINFO.BBS"));
  const DoorRun run = RunDoor("stdio", false, true);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.received, "");
  EXPECT_TRUE(Contains(FileBytes("board/RA.LOG"), "Error opening EXITINFO.BBS!\r\n"));
}

// No host path is cut to a DOS length: a door installed deep down logs beside itself.
TEST_F(VeldranStartupFailureTest, ADoorInALongDirectoryLogsToItsOwnTuvoLog) {
  const std::string prefix = "doors/";
  const std::size_t room = 120 - Path("board/").size() - prefix.size();
  const std::string door_dir = prefix + std::string(room, 'v');
  ASSERT_EQ(Path("board/" + door_dir).size(), 120u);
  WriteBoard("dorinfo-board.txt", {}, {}, door_dir);
  fs::remove(Path("board/LASTCALL.BBS"));  // a run-time error: the one line the door logs
  const DoorRun run = RunDoor("stdio", true);
  EXPECT_EQ(run.status, 2);
  const std::string log = FileBytes("board/" + door_dir + "/TUVO.LOG");
  // The line names what failed, by its Linux path.
  EXPECT_TRUE(Contains(log, " within door, back to the BBS. (open " + Path("board/lastcall.bbs") + ")\r\n")) << log;
}

}  // namespace
