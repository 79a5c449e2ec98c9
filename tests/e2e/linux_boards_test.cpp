// The real veldran on the boards of today: a DOOR32.SYS board that hands the caller's socket
// down, LASTCALL.BBS kept by tuvo-lastcall from the board's events, a UTF-8 caller, and a
// pseudo-terminal pair standing for a null-modem line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/pty_child.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using vterm_test::Input;
using vterm_test::Screen;

// Tests here fill a temporary board directory, start the door in a forked pseudo-terminal and keep
// the caller's end of a socket pair or pseudo-terminal. RunDoor drains the sysop's side, feeds the
// caller's bytes to a Screen and calls a step after each feed. That step, made by
// TakeRowsAndPressAKey, copies the screen into rows_ at the prompt and sends one key through
// caller_fd_, after which the door is expected to end. The tests then judge the exit status,
// rows_, the final screen and the log. A test that runs the door twice must clear rows_ in
// between, or no key is sent the second time.
constexpr auto kTimeout = std::chrono::seconds(20);
// WILL ECHO, WILL SUPPRESS-GO-AHEAD, DO SUPPRESS-GO-AHEAD.
const std::string kCharacterModeRequest = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03";

// Builds the eleven CR LF lines in fixed order. With type "2" the handle must be "3", the
// descriptor number RunDoor gives the socket; the speed is fixed at 38400, which the list test
// looks for later.
std::string Door32(const std::string& type, const std::string& handle, const std::string& real,
                   const std::string& alias, const std::string& node) {
  return type + "\r\n" + handle + "\r\n38400\r\nSynchronet 3.20\r\n4\r\n" + real + "\r\n" + alias +
         "\r\n50\r\n45\r\n1\r\n" + node + "\r\n";
}

class LinuxBoardTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", Path("veldran"));
    // Box lines and blocks: glyphs a UTF-8 terminal shows wrongly from raw CP437 bytes.
    MakeFile("VELDRAN.ANS", "\x1b[1;37m\xDA\xC4\xC4 Linux board \xFE \xB0\xB1\xB2\xDB \xC4\xC4\xBF\r\n");
    // TakeRowsAndPressAKey searches for words of this text. Change them in one place alone and no
    // key is sent, so the run ends at the deadline.
    MakeFile("VELDRAN.PMT", "-> press a key <-\r\n");
  }

  // Runs tuvo-lastcall in the board directory; its exit status.
  int LastCall(const std::string& arguments) const {
    // The cd makes relative arguments such as node1/door32.sys resolve inside the board, and RA is
    // set for this one command without touching the test's own environment.
    const std::string command = "cd '" + dir_ + "' && RA='" + dir_ + "' '" + TUVO_BINARY_DIR +
                                "/tools/tuvo-lastcall' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // A shell ended by a signal has no exit status; -1 cannot be mistaken for the 0 the tests ask
    // for.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // How the board hands the caller's line to the door.
  enum class Launch {
    kHandle3,  // child_fd as descriptor 3, the pseudo-terminal the sysop's screen
    kStdio,    // child_fd as standard input and output, the pseudo-terminal the sysop's
    kCallerPty,  // the pseudo-terminal is the caller's line (caller_fd is unused)
  };

  // Runs the door with the caller on caller_fd (the child's end is child_fd, given to the
  // door as launch says); setup sets the child's environment. step sees the caller's screen
  // whenever something arrived. Returns the exit status.
  int RunDoor(int caller_fd, int child_fd, const std::function<void()>& setup, Screen& caller,
              const std::function<void(const Screen&)>& step, std::string* first_bytes = nullptr,
              Launch launch = Launch::kHandle3) {
    int master = -1;
    const pid_t pid = pty_test::ForkInPty(master);
    if (pid == 0) {
      if (launch == Launch::kStdio) {
        ::dup2(child_fd, 0);
        ::dup2(child_fd, 1);
        ::close(child_fd);
      } else if (child_fd >= 0 && child_fd != 3) {
        ::dup2(child_fd, 3);
        ::close(child_fd);
      }
      for (const char* name : {"TUVO_FOSSIL", "TUVO_CHARSET", "TUVO_CONSOLE", "DORNODE", "DORINFO", "DOOR32",
                               "LISTEN_PID", "LISTEN_FDS"})
        ::unsetenv(name);
      ::setenv("RA", dir_.c_str(), 1);
      ::setenv("TERM", "xterm-256color", 1);
      setup();
      const std::string door = door_.empty() ? Path("veldran") : door_;
      std::vector<char*> argv{const_cast<char*>(door.c_str())};
      for (const std::string& arg : args_) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(door.c_str(), argv.data());
      ::_exit(127);
    }
    if (launch == Launch::kCallerPty) caller_fd = master;
    caller_fd_ = caller_fd;
    std::string head;
    int status = -1;
    const auto deadline = Clock::now() + kTimeout;
    for (;;) {
      const int sysop_fd = launch == Launch::kCallerPty ? -1 : master;
      pollfd fds[2] = {{sysop_fd, POLLIN, 0}, {caller_fd, POLLIN, 0}};
      ::poll(fds, 2, 20);
      char bytes[4096];
      if (fds[0].revents & POLLIN) (void)!::read(master, bytes, sizeof bytes);  // the sysop's screen
      if (fds[1].revents & POLLIN) {
        ssize_t n = ::read(caller_fd, bytes, sizeof bytes);
        const char* data = bytes;
        if (n > 0 && first_bytes != nullptr && head.size() < first_bytes->size()) {
          const std::size_t take = std::min(first_bytes->size() - head.size(), static_cast<std::size_t>(n));
          head.append(bytes, take);
          data += take;
          n -= static_cast<ssize_t>(take);
        }
        if (n > 0) {
          caller.Feed(data, static_cast<std::size_t>(n));
          step(caller);
        }
      }
      int wstatus = 0;
      if (::waitpid(pid, &wstatus, WNOHANG) == pid) {
        status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        break;
      }
      if (Clock::now() > deadline) {
        ADD_FAILURE() << "the door did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &wstatus, 0);
        break;
      }
    }
    ::close(master);
    if (first_bytes != nullptr) *first_bytes = head;
    return status;
  }

  // Waits for the prompt, keeps the caller's rows, then presses a key.
  std::function<void(const Screen&)> TakeRowsAndPressAKey() {
    return [this](const Screen& caller) {
      // Filled rows_ mean that the key has been sent, so later output is ignored. Rows count from
      // 0: row 23 is the 24th of 25.
      if (!rows_.empty() || caller.Row(23).find("press a key") == std::string::npos) return;
      rows_ = caller.Rows();
      EXPECT_EQ(::write(caller_fd_, " ", 1), 1);
    };
  }

  // A missing log reads as empty text, so a check that a message is absent also holds when nothing
  // was logged.
  std::string Log() const { return FileExists("TUVO.LOG") ? FileBytes("TUVO.LOG") : std::string(); }

  std::vector<std::string> rows_;
  int caller_fd_ = -1;
  std::string door_;               // the program run (the copy beside the test's files if empty)
  std::vector<std::string> args_;  // its parameters
};

TEST_F(LinuxBoardTest, Door32BoardWithTheSocketHandedDownShowsTheCallersTuvoLastcallKept) {
  MakeDir("node1");
  MakeDir("node2");
  MakeFile("node1/door32.sys", Door32("2", "3", "Anna Berg", "NightOwl", "12"));
  MakeFile("node2/DORINFO2.DEF",
           "Demo BBS\r\nSy\r\nSop\r\nCOM1\r\n2400 BAUD,N,8,1\r\n0\r\nOle\r\nHansen\r\nBergen, NO\r\n1\r\n10\r\n30\r\n");
  ASSERT_EQ(LastCall("logon node1/door32.sys"), 0);
  ASSERT_EQ(LastCall("logon node2/DORINFO2.DEF"), 0);
  ASSERT_EQ(LastCall("logoff node1/door32.sys"), 0);
  ASSERT_EQ(FileBytes("lastcall.bbs").size(), 2u * 118);

  MakeFile("door32.sys", Door32("2", "3", "Anna Berg", "NightOwl", "12"));
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  Screen caller(Input::kCp437);
  std::string request(kCharacterModeRequest.size(), '\0');
  const int status = RunDoor(pair[0], pair[1], [] {}, caller, TakeRowsAndPressAKey(), &request);
  ::close(pair[0]);
  ::close(pair[1]);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(request, kCharacterModeRequest);  // the door owns the telnet it speaks
  ASSERT_EQ(rows_.size(), 25u);
  EXPECT_NE(rows_[0].find("Linux board"), std::string::npos) << rows_[0];
  // Newest first: the DORINFO caller, then the DOOR32 caller by the name the board lists.
  EXPECT_NE(rows_[10].find("Ole Hansen"), std::string::npos) << rows_[10];
  EXPECT_NE(rows_[10].find("Bergen, NO"), std::string::npos) << rows_[10];
  EXPECT_NE(rows_[10].find("2400"), std::string::npos) << rows_[10];
  EXPECT_NE(rows_[11].find("NightOwl"), std::string::npos) << rows_[11];
  EXPECT_NE(rows_[11].find("38400"), std::string::npos) << rows_[11];
  EXPECT_TRUE(caller.Shows("Ansi By Tamsk"));
  // A board without RemoteAccess's language files has the built-in texts: nothing to log.
  EXPECT_EQ(Log(), "");
}

TEST_F(LinuxBoardTest, AUtf8CallerSeesTheGlyphsACp437CallerSees) {
  MakeFile("lastcall.bbs");
  std::vector<std::string> screens[2];
  // The flag doubles as the index: screens[0] holds the CP437 rows and screens[1] the UTF-8 rows.
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    MakeFile("door32.sys", Door32("2", "3", "Anna Berg", "", "1"));
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Screen caller(utf8 ? Input::kUtf8 : Input::kCp437);
    rows_.clear();
    // Holds the telnet request back from the screen; its FF bytes are not valid UTF-8 text.
    std::string request(kCharacterModeRequest.size(), '\0');
    const int status = RunDoor(pair[0], pair[1], [utf8] { if (utf8) ::setenv("TUVO_CHARSET", "utf8", 1); },
                               caller, TakeRowsAndPressAKey(), &request);
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(status, 0);
    screens[utf8] = rows_;
  }
  // Two runs that both missed the prompt would give equal, empty rows, so this comes before the
  // comparison.
  ASSERT_FALSE(screens[0].empty());
  // The code points are those of the CP437 bytes in VELDRAN.ANS: DA is U+250C, C4 is U+2500, FE is
  // U+25A0, and B0 to B2 and DB are the shades and the full block.
  EXPECT_NE(screens[0][0].find("\u250C\u2500\u2500 Linux board \u25A0 \u2591\u2592\u2593\u2588"), std::string::npos)
      << screens[0][0];
  EXPECT_EQ(screens[1], screens[0]);
}

TEST_F(LinuxBoardTest, APseudoTerminalPairRunsAWholeSessionWithoutAFalseCarrierLoss) {
  MakeFile("lastcall.bbs");
  for (const std::string option : {"", "+nocd"}) {
    SCOPED_TRACE(option);
    MakeFile("door32.sys", Door32("1", "0", "Anna Berg", "", "1"));
    // The slave stays open here for the whole run, so the master sees no hang-up before the door
    // has opened the line by its name.
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string line = ::ttyname(slave) + option;
    Screen caller(Input::kCp437);
    rows_.clear();
    // No descriptor is handed down, as the door gets the line's name from TUVO_FOSSIL. No opening
    // bytes are split off either, so the screen gets all that is read from the master.
    const int status = RunDoor(master, -1, [&line] { ::setenv("TUVO_FOSSIL", line.c_str(), 1); }, caller,
                               TakeRowsAndPressAKey());
    ::close(master);
    ::close(slave);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(rows_.empty());
    EXPECT_TRUE(caller.Shows("Ansi By Tamsk"));
    EXPECT_EQ(Log().find("Carrier lost."), std::string::npos) << Log();
  }
}

}  // namespace

namespace {

std::string DoorSys(const std::string& com_port, const std::string& speed) {
  std::string text;
  const char* lines[] = {"", "", "8", "1", "", "Y", "Y", "Y", "Y", "Anna Berg", "Bergen, NO", "", "", "",
                         "50", "12", "12/31/26", "2700", "45", "GR", "23", "N", "1", "1", "01/01/99", "17", "Z",
                         "0", "0", "0", "999999", "01/01/80", "", "", "Sysop", "NightOwl"};
  int n = 0;
  for (const char* line : lines) {
    ++n;
    text += (n == 1 ? com_port : n == 2 || n == 5 ? speed : std::string(line)) + "\r\n";
  }
  for (; n < 52; ++n) text += "0\r\n";
  return text;
}

}  // namespace

// Each board as it starts a door (the drop file it writes, the descriptors and the
// environment it gives): the caller sees the door, it ends on a key, the sysop's screen never
// reaches the caller, and the log holds only what the launch warrants.
TEST_F(LinuxBoardTest, EachBoardsLaunchServesTheCaller) {
  const struct Case {
    const char* board;
    const char* file;
    std::string content;
    Launch launch;
    std::vector<std::pair<std::string, std::string>> env;
    bool telnet;     // the door asks for character mode: it speaks telnet on the line
    std::string log;  // the whole log ("" none)
  } cases[] = {
      {"Synchronet, Mystic, WWIV: DOOR32.SYS with the socket handed down", "door32.sys",
       Door32("2", "3", "Anna Berg", "NightOwl", "1"), Launch::kHandle3, {}, true, ""},
      {"ENiGMA-style stdio on a socket, DOOR32.SYS 0/0", "door32.sys", Door32("0", "0", "Anna Berg", "", "1"),
       Launch::kStdio, {}, false, ""},
      {"stdio on a socket, DOOR32.SYS 2/-1", "DOOR32.SYS", Door32("2", "-1", "Anna Berg", "", "1"), Launch::kStdio,
       {}, true,
       "DOOR32.SYS names handle -1, but standard input and output are a socket: the caller is there"},
      {"a pseudo-terminal, DOOR32.SYS 1/1", "door32.sys", Door32("1", "1", "Anna Berg", "", "1"),
       Launch::kCallerPty, {}, false, ""},
      {"ENiGMA-style stdio on a pseudo-terminal, DOOR32.SYS 0/0", "door32.sys",
       Door32("0", "0", "Anna Berg", "", "1"), Launch::kCallerPty, {}, false, ""},
      {"a pseudo-terminal, DOOR32.SYS 2/-1", "door32.sys", Door32("2", "-1", "Anna Berg", "", "1"),
       Launch::kCallerPty, {}, false,
       "DOOR32.SYS names handle -1, but standard input and output are a terminal: the caller is there"},
      {"DOOR.SYS with COM0: and the caller on standard input and output", "DOOR.SYS", DoorSys("COM0:", "38400"),
       Launch::kStdio, {}, false,
       "DOOR.SYS names no line, but standard input and output are a socket: the caller is there"},
      {"DOOR.SYS with a byte-order mark, the socket in TUVO_FOSSIL", "door.sys",
       "\xEF\xBB\xBF" + DoorSys("COM1:", "38400"), Launch::kHandle3, {{"TUVO_FOSSIL", "fd:3+telnet"}}, true, ""},
      {"DOOR32.SYS beside DOOR.SYS: DOOR32.SYS wins", "door32.sys", Door32("2", "3", "Anna Berg", "", "1"),
       Launch::kHandle3, {}, true, ""},
      {"systemd socket unit: LISTEN_FDS over a local DOOR32.SYS", "door32.sys",
       Door32("0", "-1", "Anna Berg", "", "1"), Launch::kHandle3, {{"LISTEN_FDS", "1"}, {"LISTEN_PID", "self"}},
       true, ""},
  };
  MakeFile("lastcall.bbs");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.board);
    for (const char* name : {"door32.sys", "DOOR32.SYS", "door.sys", "DOOR.SYS", "TUVO.LOG"})
      if (FileExists(name)) fs::remove(Path(name));
    MakeFile(c.file, c.content);
    if (std::string(c.board).find("beside DOOR.SYS") != std::string::npos) MakeFile("DOOR.SYS", DoorSys("COM0:", "0"));
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Screen caller(Input::kCp437);
    rows_.clear();
    std::string request(c.telnet ? kCharacterModeRequest.size() : 0, '\0');
    const auto env = c.env;
    const int status = RunDoor(
        pair[0], pair[1],
        [&env] {
          for (const auto& [name, value] : env)
            ::setenv(name.c_str(), value == "self" ? std::to_string(::getpid()).c_str() : value.c_str(), 1);
        },
        caller, TakeRowsAndPressAKey(), &request, c.launch);
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(request, c.telnet ? kCharacterModeRequest : "");
    ASSERT_EQ(rows_.size(), 25u);
    EXPECT_NE(rows_[0].find("Linux board"), std::string::npos) << rows_[0];
    EXPECT_TRUE(caller.Shows("Ansi By Tamsk"));
    // Never the sysop's status area on the caller's screen.
    EXPECT_FALSE(caller.Shows("[F9]=Help"));
    const std::string log = Log();
    EXPECT_EQ(log.empty() ? "" : log.substr(log.find(" RA01 ") + 6), c.log.empty() ? "" : c.log + "\r\n") << log;
  }
}

// One installed copy of the door, in a directory without its files, serves two boards: the
// directory of its picture, prompt and default log is named by TUVO_DATA_DIR on one board
// and by --data-dir on the other.
TEST_F(LinuxBoardTest, OneInstalledDoorServesTwoBoards) {
  MakeDir("usr");
  MakeDir("usr/bin");
  MakeDir("usr/share");
  MakeDir("usr/share/veldran");
  fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", Path("usr/bin/veldran"));
  fs::rename(Path("VELDRAN.ANS"), Path("usr/share/veldran/VELDRAN.ANS"));
  fs::rename(Path("VELDRAN.PMT"), Path("usr/share/veldran/VELDRAN.PMT"));
  door_ = Path("usr/bin/veldran");
  const struct Board {
    const char* dir;
    bool by_option;
  } boards[] = {{"board1", false}, {"board2", true}};
  for (const Board& b : boards) {
    SCOPED_TRACE(b.dir);
    MakeDir(b.dir);
    MakeFile(std::string(b.dir) + "/lastcall.bbs");
    MakeFile(std::string(b.dir) + "/door32.sys", Door32("2", "3", "Anna Berg", "", "1"));
    const std::string board = Path(b.dir);
    const std::string data = Path("usr/share/veldran");
    args_.clear();
    if (b.by_option) args_ = {"--data-dir=" + data};
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Screen caller(Input::kCp437);
    rows_.clear();
    std::string request(kCharacterModeRequest.size(), '\0');
    const bool by_option = b.by_option;
    const int status = RunDoor(
        pair[0], pair[1],
        [&board, &data, by_option] {
          if (::chdir(board.c_str()) != 0) ::_exit(126);
          ::setenv("RA", board.c_str(), 1);
          if (!by_option) ::setenv("TUVO_DATA_DIR", data.c_str(), 1);
        },
        caller, TakeRowsAndPressAKey(), &request);
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(rows_.size(), 25u);
    EXPECT_NE(rows_[0].find("Linux board"), std::string::npos) << rows_[0];
    EXPECT_TRUE(caller.Shows("Ansi By Tamsk"));
  }
  // Nothing went wrong, so nothing was logged anywhere.
  EXPECT_FALSE(FileExists("usr/share/veldran/TUVO.LOG"));
  EXPECT_FALSE(FileExists("usr/bin/TUVO.LOG"));
}

// Without the data directory the installed door says where it looked: beside itself.
TEST_F(LinuxBoardTest, AnInstalledDoorWithoutItsDataDirectorySaysWhatIsMissing) {
  MakeDir("usr");
  MakeDir("usr/bin");
  fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", Path("usr/bin/veldran"));
  MakeDir("data");
  door_ = Path("usr/bin/veldran");
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    Screen caller(Input::kCp437);
    const std::string data = Path("data");
    const int status = RunDoor(pair[0], pair[1], [named, &data] { if (named) ::setenv("TUVO_DATA_DIR", data.c_str(), 1); },
                               caller, [](const Screen&) {});
    ::close(pair[0]);
    ::close(pair[1]);
    EXPECT_EQ(status, 0);
    const std::string log = named ? "data/TUVO.LOG" : "usr/bin/TUVO.LOG";
    ASSERT_TRUE(FileExists(log));
    EXPECT_NE(FileBytes(log).find("veldran.pmt not found!"), std::string::npos);
  }
}
