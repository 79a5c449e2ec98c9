// Acceptance: the real veldran on boards that mkboard writes from the demo descriptions, the
// sysop's screen a pseudo-terminal and the caller (when there is one) on a socket, both
// screens drawn by libvterm. The caller's terminal is a CP437 one: bytes from 80h on are its
// glyphs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "support/pty_child.h"
#include "support/temp_dir.h"
#include "support/vterm_screen.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 25;
constexpr int kColumns = 80;
constexpr auto kTimeout = std::chrono::seconds(30);

using vterm_test::Screen;

struct DoorRun {
  int status = -1;
  std::string received;  // every byte the caller got
};

// What a step sees and may do while the door runs.
struct Live {
  const Screen& caller;
  const Screen& sysop;
  std::function<void(const std::string&)> caller_types;
  std::function<void()> hang_up;
  std::function<void(const std::string&)> sysop_types;
};

class AcceptanceTest : public TempDirTest {
 protected:
  // A board from a demo description, with some of its lines replaced or added.
  void WriteBoard(const std::string& description, const std::vector<std::pair<std::string, std::string>>& replace,
                  const std::vector<std::string>& add = {}) {
    const fs::path demo = fs::path(TUVO_SOURCE_DIR) / "demo";
    fs::create_directory(Path("desc"));
    for (const auto& entry : fs::directory_iterator(demo))
      fs::copy_file(entry.path(), Path("desc") + "/" + entry.path().filename().string());
    std::ifstream in(demo / description);
    std::string text, line;
    while (std::getline(in, line)) {
      for (const auto& [from, to] : replace)
        if (line == from) line = to;
      text += line + "\n";
    }
    for (const std::string& a : add) text += a + "\n";
    std::ofstream(Path("desc/" + description)) << text;
    board_ = Path("board");
    const std::string command = std::string("'") + TUVO_BINARY_DIR + "/tools/mkboard' '" + Path("desc/" + description) +
                                "' '" + board_ + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    door_ = board_ + "/doors/veldran/veldran";
    fs::copy_file(fs::path(TUVO_BINARY_DIR) / "veldran", door_);
  }
  // The demo RemoteAccess board with the caller on line at this speed and these attributes.
  void RaBoard(unsigned speed, unsigned user_attr, unsigned user_attr2 = 0) {
    WriteBoard("board.txt",
               {{"exitinfo BaudRate = 0", "exitinfo BaudRate = " + std::to_string(speed)},
                {"exitinfo UserAttr = 0x08", "exitinfo UserAttr = " + std::to_string(user_attr)}},
               {"exitinfo UserAttr2 = " + std::to_string(user_attr2)});
  }

  // Runs the door in the board directory; env adds variables. step runs whenever output
  // arrived.
  DoorRun RunDoor(const std::vector<std::string>& params, const std::vector<std::pair<std::string, std::string>>& env,
              const std::function<void(Live&)>& step = {}, bool with_caller = true) {
    caller_ = std::make_unique<Screen>(vterm_test::Input::kCp437);
    sysop_ = std::make_unique<Screen>(vterm_test::Input::kUtf8);
    int pair[2] = {-1, -1};
    if (with_caller) {
      EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    }
    int master = -1;
    const pid_t pid = pty_test::ForkInPty(master, kRows, kColumns);
    if (pid == 0) {
      if (with_caller) {
        ::close(pair[0]);
        if (pair[1] != 3) {
          ::dup2(pair[1], 3);
          ::close(pair[1]);
        }
        ::setenv("TUVO_FOSSIL", "fd:3+raw", 1);
      }
      if (::chdir(board_.c_str()) != 0) ::_exit(126);
      ::setenv("RA", board_.c_str(), 1);
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("TUVO_CONSOLE");
      ::unsetenv("DORNODE");
      ::unsetenv("DORINFO");
      for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
      std::vector<char*> argv{door_.data()};
      std::vector<std::string> args = params;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(door_.c_str(), argv.data());
      ::_exit(127);
    }
    int caller_fd = -1;
    if (with_caller) {
      ::close(pair[1]);
      caller_fd = pair[0];
    }
    pid_ = pid;
    DoorRun run;
    Live live{*caller_, *sysop_,
              [&](const std::string& keys) {
                if (caller_fd >= 0) {
                  EXPECT_EQ(::write(caller_fd, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
                }
              },
              [&] {
                ::close(caller_fd);
                caller_fd = -1;
              },
              [&](const std::string& keys) {
                EXPECT_EQ(::write(master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
              }};
    const auto deadline = Clock::now() + kTimeout;
    bool ended = false;
    int idle_after_end = 0;
    for (;;) {
      pollfd fds[2] = {{master, POLLIN, 0}, {caller_fd, POLLIN, 0}};
      ::poll(fds, caller_fd >= 0 ? 2 : 1, 20);
      char bytes[4096];
      bool fed = false;
      if (fds[0].revents & (POLLIN | POLLHUP)) {
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n > 0) sysop_->Feed(bytes, static_cast<std::size_t>(n)), fed = true;
      }
      if (caller_fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
        const ssize_t n = ::read(caller_fd, bytes, sizeof bytes);
        if (n > 0) {
          caller_->Feed(bytes, static_cast<std::size_t>(n));
          run.received.append(bytes, static_cast<std::size_t>(n));
          fed = true;
        }
      }
      if (fed && step && !ended) step(live);
      int status = 0;
      if (!ended && ::waitpid(pid, &status, WNOHANG) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ended = true;
      }
      if (ended && !fed && ++idle_after_end > 5) break;  // the last output is read
      if (!ended && Clock::now() > deadline) {
        ADD_FAILURE() << "the door did not end";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        ended = true;
      }
    }
    ::close(master);
    if (caller_fd >= 0) ::close(caller_fd);
    return run;
  }

  // Presses a key on the caller's side (or the sysop's) once the animation plays, keeping
  // both screens as they were then.
  std::function<void(Live&)> KeyAtPrompt(bool from_caller = true) {
    return [this, from_caller](Live& live) {
      if (at_prompt_) return;
      const Screen& watched = from_caller ? live.caller : live.sysop;
      if (watched.Row(23).find("press") == std::string::npos) return;
      if (from_caller && live.sysop.Row(23).find("press") == std::string::npos) return;
      caller_rows_ = live.caller.Rows();
      sysop_rows_ = live.sysop.Rows();
      activity_during_ = Read(board_ + "/UserDoes.1");
      at_prompt_ = true;
      if (from_caller)
        live.caller_types(" ");
      else
        live.sysop_types(" ");
    };
  }

  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::string Board(const std::string& name) const { return board_ + "/" + name; }
  // The log's lines.
  std::vector<std::string> LogTexts(const std::string& log) const {
    std::istringstream in(Read(Board(log)));
    std::vector<std::string> texts;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      texts.push_back(line);
    }
    return texts;
  }
  static bool HasLineEndingWith(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
      if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) return true;
    return false;
  }
  static bool Contains(const std::string& bytes, const std::string& part) { return bytes.find(part) != std::string::npos; }

  std::string board_;
  std::string door_;
  pid_t pid_ = -1;
  std::unique_ptr<Screen> caller_;
  std::unique_ptr<Screen> sysop_;
  bool at_prompt_ = false;
  std::vector<std::string> caller_rows_;
  std::vector<std::string> sysop_rows_;
  std::string activity_during_;
};

const std::string kTitle = "Veldran - Coded By Dorvel";
const std::string kCredit = "Ansi By Tamsk";

TEST_F(AcceptanceTest, AnAnsiCallerSeesWhatTheSysopSees) {
  RaBoard(38400, 0x08);
  const std::string record = Read(Board("EXITINFO.BBS"));
  const DoorRun run = RunDoor({}, {}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.status, 0);
  // ANSI colours and cursor moves; no AVATAR command.
  EXPECT_TRUE(Contains(run.received, "\x1B[")) ;
  EXPECT_FALSE(Contains(run.received, "\x16\x01"));
  EXPECT_NE(caller_rows_[10].find("Kestrel"), std::string::npos) << caller_rows_[10];
  EXPECT_NE(caller_rows_[5].find(kTitle), std::string::npos) << caller_rows_[5];
  // Both screens alike but for the animation row, which moves on between the two looks,
  // and the sysop's status area on rows 24 and 25.
  for (int row = 1; row <= 22; ++row)
    EXPECT_EQ(caller_rows_[static_cast<std::size_t>(row - 1)], sysop_rows_[static_cast<std::size_t>(row - 1)]) << "row " << row;
  EXPECT_EQ(caller_rows_[24].find("Security:"), std::string::npos) << caller_rows_[24];
  EXPECT_EQ(sysop_rows_[23].rfind("Sysop Tamsk from", 0), 0u) << sysop_rows_[23];
  EXPECT_EQ(sysop_rows_[24].rfind("Security: 255", 0), 0u) << sysop_rows_[24];
  EXPECT_TRUE(caller_->Shows(kCredit));
  EXPECT_TRUE(sysop_->Shows(kCredit));
  // Afterwards: the record written back, the activity file gone, nothing logged.
  EXPECT_EQ(activity_during_, "Veldran\r\n");
  EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
  EXPECT_NE(Read(Board("EXITINFO.BBS")), record);
  EXPECT_TRUE(LogTexts("RA.LOG").empty()) << Read(Board("RA.LOG"));
}

TEST_F(AcceptanceTest, AnAvatarCallerGetsAvatarCommands) {
  RaBoard(38400, 0x00, 0x02);
  const DoorRun run = RunDoor({}, {}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.status, 0);
  // The kit's own colours and cursor moves as AVATAR ^V commands: ^V^A colour, ^V^H place.
  EXPECT_TRUE(Contains(run.received, "\x16\x01"));
  EXPECT_TRUE(Contains(run.received, "\x16\x08"));
}

TEST_F(AcceptanceTest, APlainCallerGetsNoTerminalCommands) {
  RaBoard(38400, 0x00);
  // The door's own files go out as they are: plain ones here.
  std::ofstream(Board("doors/veldran/VELDRAN.ANS"), std::ios::binary) << "Plain picture\r\n";
  std::ofstream(Board("doors/veldran/VELDRAN.PMT"), std::ios::binary) << "press a key\r\n";
  const DoorRun run = RunDoor({}, {}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.received, "Plain picture\r\n"));
  EXPECT_TRUE(Contains(run.received, "Kestrel"));
  const std::size_t esc = run.received.find('\x1B');
  EXPECT_EQ(esc, std::string::npos) << "an escape sequence reached a plain caller: "
                                    << run.received.substr(esc == std::string::npos ? 0 : esc, 20);
  EXPECT_FALSE(Contains(run.received, "\x16"));
}

TEST_F(AcceptanceTest, ALocalSessionInATerminal) {
  RaBoard(0, 0x08);
  const std::string record = Read(Board("EXITINFO.BBS"));
  const DoorRun run = RunDoor({}, {}, KeyAtPrompt(false), false);
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(sysop_rows_[5].find(kTitle), std::string::npos) << sysop_rows_[5];
  EXPECT_NE(sysop_rows_[10].find("Kestrel"), std::string::npos);
  EXPECT_NE(sysop_rows_[17].find("Sysop Tamsk"), std::string::npos) << sysop_rows_[17];
  EXPECT_NE(sysop_rows_[17].find("Local"), std::string::npos) << sysop_rows_[17];
  EXPECT_TRUE(sysop_->Shows(kCredit));
  EXPECT_EQ(activity_during_, "Veldran\r\n");
  EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
  EXPECT_NE(Read(Board("EXITINFO.BBS")), record);
}

TEST_F(AcceptanceTest, NoLocalLeavesTheLocalLogonsOut) {
  RaBoard(38400, 0x08);
  for (const char* param : {"NOLOCAL", "nolocal"}) {
    SCOPED_TRACE(param);
    at_prompt_ = false;
    const DoorRun run = RunDoor({param}, {}, KeyAtPrompt());
    ASSERT_TRUE(at_prompt_);
    EXPECT_EQ(run.status, 0);
    for (int row = 11; row <= 21; ++row) {
      EXPECT_EQ(caller_rows_[static_cast<std::size_t>(row - 1)].find("Local"), std::string::npos) << row;
      EXPECT_EQ(caller_rows_[static_cast<std::size_t>(row - 1)].find("Sysop Tamsk"), std::string::npos) << row;
    }
    EXPECT_NE(caller_rows_[10].find("Kestrel"), std::string::npos);
    EXPECT_NE(caller_rows_[17].find("Pixel Drifter"), std::string::npos) << caller_rows_[17];
  }
}

TEST_F(AcceptanceTest, HelpIsShownLocallyAndTouchesNothing) {
  RaBoard(38400, 0x08);
  const std::string record = Read(Board("EXITINFO.BBS"));
  for (const char* param : {"/?", "?"}) {
    SCOPED_TRACE(param);
    const DoorRun run = RunDoor({param}, {});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(sysop_->Shows("use NOLOCAL as the first parameter."));
    EXPECT_TRUE(sysop_->Shows("Like This: C:\\VELDRAN\\VELDRAN.EXE NOLOCAL *M"));
    EXPECT_EQ(run.received, "");
    EXPECT_EQ(Read(Board("EXITINFO.BBS")), record);
    EXPECT_FALSE(fs::exists(Board("RA.LOG")));
    EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
  }
}

struct MissingCase {
  const char* what;
  const char* remove;  // in the board
  int status;
  const char* shown;  // on the sysop's screen
  bool reaches_caller;
};

TEST_F(AcceptanceTest, EachMissingFileHasItsEnd) {
  const MissingCase cases[] = {
      {"prompt file", "doors/veldran/VELDRAN.PMT", 0, "veldran.pmt not found!", false},
      {"picture", "doors/veldran/VELDRAN.ANS", 0, "veldran.ans not found!", false},
      {"caller record", "EXITINFO.BBS", 0, "Error opening EXITINFO.BBS!", false},
      {"configuration: no board", "CONFIG.RA", 0, "NO BBS SYSTEM DETECTED. Halting!", false},
      {"last callers", "LASTCALL.BBS", 2, kTitle.c_str(), true},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Path("board"));
    fs::remove_all(Path("desc"));
    RaBoard(38400, 0x08);
    fs::remove(Board(c.remove));
    const DoorRun run = RunDoor({}, {});
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(sysop_->Shows(c.shown)) << sysop_->Row(1);
    EXPECT_EQ(!run.received.empty(), c.reaches_caller);
    EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
    if (c.status == 2) {
      EXPECT_TRUE(caller_->Shows(kTitle));
      EXPECT_EQ(LogTexts("RA.LOG").size(), 1u);
      EXPECT_NE(Read(Board("RA.LOG")).find("Runtime error 2 at "), std::string::npos) << Read(Board("RA.LOG"));
      EXPECT_NE(Read(Board("RA.LOG")).find(" within door, back to the BBS."), std::string::npos);
    }
  }
}

TEST_F(AcceptanceTest, ADorinfoOnlyBoardNeverTouchesExitinfo) {
  WriteBoard("dorinfo-board.txt", {{"dorinfo 4 = COM0", "dorinfo 4 = COM1"},
                                   {"dorinfo 5 = 0 BAUD,N,8,1", "dorinfo 5 = 38400 BAUD,N,8,1"}});
  // A record that would make the session local and plain if it were read.
  std::string planted(2363, '\0');
  planted[241] = 5;
  planted.replace(242, 5, "Local");
  std::ofstream(Board("EXITINFO.BBS"), std::ios::binary) << planted;
  const DoorRun run = RunDoor({}, {{"DORNODE", "2"}, {"DORINFO", "DORINFO1.DEF"}}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_) << sysop_->Row(1) << "\n" << sysop_->Row(2) << "\n" << caller_->Row(1);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(Contains(run.received, "\x1B["));  // line 10: an ANSI caller
  EXPECT_TRUE(caller_->Shows(kCredit));
  EXPECT_EQ(Read(Board("EXITINFO.BBS")), planted);
}

TEST_F(AcceptanceTest, ADorinfoBoardWithoutItsFileStopsAtTheStart) {
  WriteBoard("dorinfo-board.txt", {});
  fs::remove(Board("DORINFO1.DEF"));
  const DoorRun run = RunDoor({}, {{"DORNODE", "2"}, {"DORINFO", "DORINFO1.DEF"}}, {}, false);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(sysop_->Shows("Error opening DORINFO?.DEF!"));
  EXPECT_TRUE(sysop_->Shows("Tuvo requires either EXITINFO.BBS (RA) or DORINFO?.DEF!"));
}

// Without the board's language files the door goes on with its own English texts and says
// so in the log.
TEST_F(AcceptanceTest, MissingLanguageFilesAreLoggedAndTheDoorGoesOn) {
  RaBoard(38400, 0x08);
  fs::remove(Board("LANGUAGE.RA"));
  fs::remove(Board("ENGLISH.RAL"));
  const DoorRun run = RunDoor({}, {}, KeyAtPrompt());
  ASSERT_TRUE(at_prompt_);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(caller_->Shows(kCredit));
  const std::vector<std::string> log = LogTexts("RA.LOG");
  ASSERT_EQ(log.size(), 1u) << Read(Board("RA.LOG"));
  EXPECT_TRUE(HasLineEndingWith(log, "WARNING: Unable to open any .RAL file. Some text may be suppressed!"));
}

TEST_F(AcceptanceTest, AHangUpEndsTheSessionThroughTheNormalPath) {
  RaBoard(38400, 0x08);
  const std::string record = Read(Board("EXITINFO.BBS"));
  bool hung_up = false;
  const DoorRun run = RunDoor({}, {}, [&](Live& live) {
    if (hung_up || live.caller.Row(23).find("press") == std::string::npos) return;
    activity_during_ = Read(Board("UserDoes.1"));
    live.hang_up();
    hung_up = true;
  });
  ASSERT_TRUE(hung_up);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(activity_during_, "Veldran\r\n");
  EXPECT_FALSE(fs::exists(Board("UserDoes.1")));
  EXPECT_NE(Read(Board("EXITINFO.BBS")), record);
  EXPECT_TRUE(HasLineEndingWith(LogTexts("RA.LOG"), "Carrier lost.")) << Read(Board("RA.LOG"));
}

// The README's way of trying the door: it waits for one telnet caller on a port.
TEST_F(AcceptanceTest, ATelnetCallerOnTheListeningPort) {
  RaBoard(38400, 0x08);
  // A free port: the system picks one, which is given back at once for the door to take.
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(probe);
  const std::string channel = "listen:127.0.0.1:" + std::to_string(ntohs(addr.sin_port));

  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(board_.c_str()) != 0) ::_exit(126);
    ::setenv("RA", board_.c_str(), 1);
    ::setenv("TUVO_FOSSIL", channel.c_str(), 1);
    ::setenv("TUVO_CONSOLE", "none", 1);
    ::execl(door_.c_str(), door_.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int line = -1;
  for (int tries = 0; tries < 200 && line < 0; ++tries) {
    line = ::socket(AF_INET, SOCK_STREAM, 0);
    if (::connect(line, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(line);
      line = -1;
      ::usleep(25'000);
    }
  }
  ASSERT_GE(line, 0);
  Screen caller(vterm_test::Input::kCp437);
  std::string received;
  bool typed = false;
  const auto deadline = Clock::now() + kTimeout;
  while (Clock::now() < deadline) {
    pollfd p{line, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char bytes[4096];
    const ssize_t n = ::read(line, bytes, sizeof bytes);
    if (n <= 0) break;  // the door hung up at its end
    // The door's option requests (IAC and two bytes) are left unanswered; a doubled FFh
    // is one data byte.
    std::string data;
    for (ssize_t i = 0; i < n; ++i) {
      if (bytes[i] == '\xFF' && i + 1 < n && bytes[i + 1] == '\xFF') {
        data += '\xFF';
        ++i;
      } else if (bytes[i] == '\xFF') {
        i += 2;
      } else {
        data += bytes[i];
      }
    }
    received += data;
    caller.Feed(data.data(), data.size());
    if (!typed && caller.Row(23).find("press") != std::string::npos) {
      EXPECT_NE(caller.Row(11).find("Kestrel"), std::string::npos) << caller.Row(11);
      typed = ::write(line, " ", 1) == 1;
    }
  }
  ::close(line);
  int status = -1;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(typed);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(caller.Shows(kCredit));
}

}  // namespace
